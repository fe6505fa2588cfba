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
    Flag("help", 'h', "Toon deze hulp."),
    Flag("version", 0, "Toon de naam en de versie van het programma."),
    Valued("versie", 0, "versie",
           "Kies de versie: nmb, wol (Weer Online), zon (zonneschijn) of alle, in hoofd- of "
           "kleine letters, ook voluit (zonneschijn, Weer Online); standaard nmb.",
           Completion::kWords, false, "nmb wol zon alle"),
    Valued("van", 0, "datum", "Begin bij deze dag (JJJJ-MM-DD of JJJJMMDD).", Completion::kDate),
    Valued("tot", 0, "datum", "Lees t/m deze dag (JJJJ-MM-DD of JJJJMMDD).", Completion::kDate),
    Valued("station", 0, "station",
           "Lees alleen dit station: een nummer (bv. 260), een naam uit --stations (bv. \"de "
           "bilt\"; hoofdletters, spaties, streepjes en accenten tellen niet mee, en een deel van "
           "de naam dat bij één station past is genoeg) of alle (elk station van de invoer; "
           "bij --ophalen, --verwachting, --kansen en --toets elk station van de lijst); mag "
           "vaker worden gegeven.",
           Completion::kStations, true),
    Valued("uitvoer", 'o', "bestand",
           "Schrijf de CSV (met --uitleg de tekst) in dit bestand in plaats van op "
           "standaarduitvoer; het bestand wordt pas vervangen als alles gelukt is.",
           Completion::kFiles),
    Flag("rekenblad", 0,
         "Schrijf de CSV zoals een rekenblad met Nederlandse instellingen (Excel, LibreOffice) "
         "hem verwacht: ; tussen de velden en een komma in getallen (6,6 in plaats van 6.6)."),
    Flag("uitleg", 0,
         "Schrijf in plaats van CSV een uitleg in gewone woorden: per plaats en dag de dagwaarde en "
         "wat elk veld kostte; bij --kansen de meest waarschijnlijke dagwaarde en de kans op een 7 of "
         "hoger naast de normaal, bij --overzicht het gemiddelde en de rang van elke periode, bij "
         "--toets hoe vaak de verwachting klopte. Niet met --rekenblad of --per-dag."),
    Valued("plaatje", 0, "bestand",
           "Teken ook een kalender van de dagwaarden van één station in dit bestand (.png of "
           ".svg); met --kaart kaarten van alle stations.",
           Completion::kFiles),
    Flag("kaart", 0,
         "Teken in het plaatje (--plaatje) kaarten van Nederland in plaats van een kalender, met "
         "elk station of elke plaats als een schijf met de dagwaarde en ernaast de vijf mooiste: "
         "een kaart per dag (bij hoogstens 16 dagen, anders één kaart van het gemiddelde), per "
         "periode van --overzicht (hoogstens 12) of per dag van --kansen (de kans op een 7 of "
         "hoger); elke versie een eigen rij. Niet bij --toets."),
    Valued("overzicht", 0, "periode",
           "Schrijf in plaats van een regel per dag een regel per station, versie en periode "
           "(jaar, seizoen of maand): dagen, dagen met een dagwaarde, gemiddelde, mooie dagen (8 of "
           "hoger), slechte dagen (3 of lager) en de rang onder de periodes van dezelfde soort, "
           "naar het onafgeronde gemiddelde.",
           Completion::kWords, false, "jaar seizoen maand"),
    Flag("streng", 0,
         "Stop bij de eerste ongeldige waarde (buiten haar bereik of onleesbaar) die een "
         "dagwaarde nodig heeft, in plaats van alleen de velden die haar nodig hebben leeg "
         "te laten."),
    Flag("ophalen", 0,
         "Haal de uurgegevens van --station zelf op bij het KNMI, van --van t/m --tot (allebei "
         "standaard gisteren, UT), in plaats van ze uit bestanden te lezen. Wat niet meer "
         "verandert, blijft bewaard in ~/.cache/dagwaarde."),
    Flag("verwachting", 0,
         "Geef de komende dagen een dagwaarde, naar de verwachting van het weermodel van het KNMI "
         "(HARMONIE-AROME, daarna ECMWF) zoals Open-Meteo die geeft, voor --station of --plaats. "
         "Gegevens van Open-Meteo (CC BY 4.0), gratis alleen voor niet-commercieel gebruik."),
    Flag("kansen", 0,
         "Geef vandaag en de komende dagen de kans op elke dagwaarde, naar de 18 leden van het "
         "ensemble van het Britse Met Office (MOGREPS-G) zoals Open-Meteo dat geeft, voor --station of "
         "--plaats: per dag hoeveel leden elke dagwaarde gaven, naast de normaal van de maand "
         "(1991 t/m 2020, van het KNMI). De kansen van elke keer worden bewaard in "
         "~/.local/share/dagwaarde/kansen. Met --toets: hoe goed die kansen waren. Gegevens van "
         "Open-Meteo (CC BY 4.0), gratis alleen voor niet-commercieel gebruik."),
    Valued("plaats", 0, "plaats",
           "Geef bij --verwachting, --kansen of --toets --kansen een plaats, naast of zonder "
           "--station: een plaatsnaam (bv. Zandvoort; \"Bergen, Limburg\", \"Bergen (L)\" of \"Bergen NH\" "
           "met de provincie erbij als meer plaatsen zo heten), een postcode (bv. 2042) of de plek in decimale graden (bv. "
           "52.10,5.18); mag vaker worden gegeven. Namen komen van GeoNames (CC BY 4.0): die van "
           "plaatsen die iedereen kent uit de eigen lijst van plaatsen, de andere via Open-Meteo, één "
           "keer opgezocht en bewaard. In de CSV is het stationsnummer "
           "van een plaats haar volgnummer: 1, 2, ...; achter de andere kolommen staan dan breedte, "
           "lengte en plaats (de naam, als ze bij naam gevraagd is), ook bij stations.",
           Completion::kNone, true),
    Valued("raster", 0, "km",
           "Geef bij --verwachting of --kansen ook elke plek van een raster over het land van "
           "Nederland (de eilanden erbij, het IJsselmeer en de zee niet), om de zoveel km: bij "
           "--verwachting 5 t/m 50 (bv. 10), bij --kansen 20 t/m 50. Elk vak van het raster wordt "
           "in het midden gevraagd, een vak aan de kust op zijn land het dichtst bij het midden. "
           "In de CSV is het stationsnummer van een rasterplek 1001, 1002, ...; achter de andere "
           "kolommen staan breedte en lengte. Met --kaart kleurt elke dag het hele land per vak.",
           Completion::kNumber),
    Valued("dagen", 0, "aantal",
           "Geef bij --verwachting en --kansen het aantal dagen, vandaag (UT) meegeteld, en bij "
           "--toets hoeveel dagen vooruit; standaard 7, hoogstens 16 (bij --kansen 10).",
           Completion::kNumber),
    Flag("weekend", 0,
         "Geef bij --verwachting of --kansen het komende weekend: zaterdag en zondag (op zaterdag "
         "dit weekend, op zondag alleen nog de zondag), zoals --van en --tot ze zouden geven; met "
         "--kaart één kaart per versie van het gemiddelde van die dagen, met de dagwaarde van elke "
         "dag bij de naam. Niet met --van, --tot of --dagen."),
    Flag("toets", 0,
         "Toets de verwachting: zet voor elke dag van --van t/m --tot (standaard de 30 dagen "
         "t/m gisteren, UT) de dagwaarde die eerdere modelruns van het weermodel van het KNMI gaven, "
         "0 t/m --dagen min 1 dagen vooruit (standaard 7 dagen), naast de waargenomen dagwaarde, "
         "en naast de dagwaarde van de dag voor de modelrun (gisteren), en schrijf per station, versie "
         "en vooruit hoe vaak ze gelijk waren. Gegevens van Open-Meteo (CC BY 4.0) en het KNMI."),
    Flag("per-dag", 0,
         "Schrijf bij --toets de dagen zelf, met de drie dagwaarden (bij --kansen: de kansen, de "
         "waargenomen dagwaarde en de rps van de kansen en van het klimaat), in plaats van de "
         "cijfers."),
    Flag("vernieuw", 0,
         "Haal bij --ophalen, --verwachting, --kansen of --toets alles opnieuw op, ook wat al "
         "bewaard is."),
    Flag("akkoord", 0,
         "Doe bij --ophalen, --verwachting, --kansen of --toets ook meer dan 500 verzoeken aan het "
         "KNMI of Open-Meteo; zonder deze optie noemt het programma dan het aantal en stopt het. De "
         "verzoeken blijven binnen de grenzen van de gratis dienst (Open-Meteo: 600 per minuut, "
         "5000 per uur, 10000 per dag), dus dat kan lang duren."),
    Valued("pagina", 0, "map",
           "Maak in deze map een pagina voor de browser (index.html en haar plaatjes) voor elk "
           "--station en elke --plaats: vandaag en de komende dagen met wat elk veld kostte, de "
           "kansen naast de normaal, het weekend, de afgelopen 30 dagen zoals het KNMI ze waarnam en "
           "hoe goed de kansen het afgelopen jaar waren; en de kaarten van het hele land voor vandaag, morgen "
           "en het weekend. De oude pagina wordt in één keer vervangen, of blijft als iets mislukt. "
           "Alleen met --station, --plaats en --versie.",
           Completion::kFiles),
    Flag("stations", 0,
         "Toon de ingebouwde lijst van KNMI-stations als CSV (nummer, naam, breedte, "
         "lengte, en per versie of het station daar een dagwaarde voor kan geven: ja, nee "
         "of onbekend) en stop."),
};

constexpr HelpPage kHelpPage{
    "dagwaarde-reeks",
    "[bestand...]",
    "Geeft elke dag van een uurreeks van een KNMI-station een dagwaarde van 1 t/m 10,\n"
    "zoals het venster Dagwaarde die zou tonen, en schrijft de dagen als CSV.\n",
    "Uurgegevens van het KNMI (.txt of .zip), of - voor standaardinvoer; meer bestanden (bv. de "
    "bestanden per tien jaar van één station) worden als één reeks gelezen. Niet bij --ophalen, "
    "--verwachting, --kansen en --toets.",
};

}  // namespace

std::span<const OptionSpec> ReeksOptions() { return kOptions; }
const HelpPage& ReeksHelpPage() { return kHelpPage; }

}  // namespace cli
