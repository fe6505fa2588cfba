/*
 * Looks an error code up in a fixed table of texts and falls back on strerror for the rest.
 */
#include "system_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace care {
namespace {

// Searched from the top, so the first entry for a code wins.
constexpr std::pair<int, const char*> kTexts[] = {
    {ENOENT, "bestand of map bestaat niet"},
    {EACCES, "geen toegang"},
    {EPERM, "niet toegestaan"},
    {ENOTDIR, "een deel van het pad is geen map"},
    {EISDIR, "is een map"},
    {EROFS, "alleen-lezen bestandssysteem"},
    {ENOSPC, "geen ruimte meer op het apparaat"},
    {EDQUOT, "schijfquotum overschreden"},
    {EIO, "invoer-/uitvoerfout"},
    {ENAMETOOLONG, "naam te lang"},
    {ELOOP, "te veel symbolische koppelingen"},
    {EEXIST, "bestaat al"},
    {EMFILE, "te veel open bestanden"},
    {ENOMEM, "geen geheugen"},
    {ENXIO, "apparaat of adres bestaat niet"},
    {EPIPE, "de ontvanger is gesloten"},
    {EBADF, "bestand is niet open"},
    {EFBIG, "bestand te groot"},
    {ETXTBSY, "bestand is in gebruik"},
    {EBUSY, "apparaat of bron is bezig"},
    {EINVAL, "ongeldig argument"},
    {EXDEV, "koppeling tussen bestandssystemen"},
};

}  // namespace

// Takes the code as an argument, so a caller can save errno before cleaning up.
std::string SystemErrorText(int error) {
  for (const auto& [code, text] : kTexts) {
    if (code == error) return text;
  }
  // Copied into the string at once, since a later strerror call may overwrite its buffer.
  return std::strerror(error);
}

}  // namespace care
