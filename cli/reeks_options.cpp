#include "reeks_options.h"

#include <array>

namespace cli {
namespace {

constexpr OptionSpec Flag(std::string_view name, char shortName, std::string_view help) {
  return {name, shortName, "", help, false, Completion::kNone, ""};
}

constexpr OptionSpec Valued(std::string_view name, char shortName, std::string_view valueName,
                            std::string_view help, Completion completion, bool repeatable = false,
                            std::string_view words = "") {
  return {name, shortName, valueName, help, repeatable, completion, words};
}

constexpr std::array kOptions{
    Flag("help", 'h', "Toont deze hulp."),
    Flag("version", 0, "Toont de naam en de versie van het programma."),
    Valued("versie", 0, "versie",
           "De versie: nmb, wol (Weer Online), zon (zonneschijn) of alle. Standaard nmb.",
           Completion::kWords, false, "nmb wol zon alle"),
    Valued("van", 0, "datum", "Eerste dag (JJJJ-MM-DD).", Completion::kDate),
    Valued("tot", 0, "datum", "Laatste dag, inbegrepen (JJJJ-MM-DD).", Completion::kDate),
    Valued("station", 0, "station",
           "Alleen dit station: een nummer (bv. 260) of een naam uit --stations (bv. \"de bilt\", "
           "hoofdletters en spaties tellen niet); mag vaker worden gegeven.",
           Completion::kStations, true),
    Valued("uitvoer", 'o', "bestand",
           "Schrijf de CSV in dit bestand (heel of niet) in plaats van op standaarduitvoer.",
           Completion::kFiles),
    Valued("plaatje", 0, "bestand",
           "Teken ook een kalender van de dagwaarden in dit bestand (.png of .svg), van één "
           "station.",
           Completion::kFiles),
    Valued("overzicht", 0, "periode",
           "In plaats van een regel per dag een regel per station, versie en periode (jaar, "
           "seizoen of maand): dagen, gescoorde dagen, gemiddelde, mooie (8 of meer) en slechte "
           "(3 of minder) dagen, en de rang onder de periodes van dezelfde soort.",
           Completion::kWords, false, "jaar seizoen maand"),
    Flag("streng", 0,
               "Stop bij de eerste ongeldige waarde (buiten haar bereik of onleesbaar) die de "
               "dagwaarden nodig hebben, in plaats van alleen de velden die haar nodig hebben leeg "
               "te laten."),
    Flag("ophalen", 0,
               "Haal de uurgegevens van --station van --van tot --tot (standaard: gisteren, in UT) "
               "zelf op bij het KNMI, in plaats van ze uit bestanden te lezen. Wat niet meer "
               "verandert, blijft bewaard in ~/.cache/dagwaarde."),
    Flag("verwachting", 0,
         "Geef de komende dagen een dagwaarde, naar de verwachting van het weermodel van het KNMI "
         "(HARMONIE-AROME, daarna ECMWF) zoals Open-Meteo die geeft, voor --station of --plaats. "
         "Gegevens van Open-Meteo (CC BY 4.0), gratis alleen voor niet-commercieel gebruik."),
    Valued("plaats", 0, "breedte,lengte",
           "Bij --verwachting: een plaats in decimale graden (bv. 52.10,5.18) in plaats van een "
           "station; mag vaker worden gegeven. In de CSV is zijn station het volgnummer van de plaats: "
           "1, 2, ...",
           Completion::kNone, true),
    Valued("dagen", 0, "aantal",
           "Bij --verwachting: het aantal dagen, vandaag (UT) meegeteld; standaard 7, hoogstens 16.",
           Completion::kNumber),
    Flag("vernieuw", 0,
         "Haal bij --ophalen of --verwachting alles opnieuw op, ook wat al bewaard is."),
    Flag("stations", 0,
               "Toont de ingebouwde lijst van KNMI-stations als CSV (nummer, naam, breedte, "
               "lengte) en stopt."),
};

constexpr HelpPage kHelpPage{
    "dagwaarde-reeks",
    "[bestand...]",
    "Geeft elke dag van een uurreeks van een KNMI-station een dagwaarde van 1 tot 10,\n"
    "zoals het venster Dagwaarde die zou tonen, en schrijft de dagen als CSV.\n",
    "Uurgegevens van het KNMI (.txt of .zip), of - voor standaardinvoer; meer bestanden (bv. de "
    "tientallen jaren van een station) worden als één reeks gelezen. Niet bij --ophalen.",
};

}  // namespace

std::span<const OptionSpec> ReeksOptions() { return kOptions; }
const HelpPage& ReeksHelpPage() { return kHelpPage; }

}  // namespace cli
