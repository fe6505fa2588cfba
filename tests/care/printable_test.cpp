#include "printable.h"

#include <gtest/gtest.h>

#include <string>

namespace care {
namespace {

// Names as KNMI's files give them (Latin-1) become UTF-8; UTF-8 stays as it
// is; bytes that are no UTF-8 are each a Latin-1 letter.
TEST(Utf8Text, reads_latin1_where_the_text_is_no_utf8) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"De Bilt", "De Bilt"},
      {"Velp\xe9", "Velp\xc3\xa9"},                       // é in Latin-1
      {"Velp\xc3\xa9", "Velp\xc3\xa9"},                   // é in UTF-8
      {"\xc3\xa9\xe9", "\xc3\x83\xc2\xa9\xc3\xa9"},       // one Latin-1 byte: all Latin-1
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                   // an overlong '/' is no UTF-8
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},       // a surrogate is none either
      {"\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},  // past U+10FFFF
      {"\xf0\x9f\x8c\xa4", "\xf0\x9f\x8c\xa4"},           // a character of four bytes
      {"\xe2\x82", "\xc3\xa2\xc2\x82"},                   // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Text(c.text), c.shown) << Printable(c.text);
}

}  // namespace
}  // namespace care
