"""End-to-end tests of dagwaarde-reeks --plaats NAAM: a place by its name
or postcode, looked up with the local stand-in for Open-Meteo's geocoding
API (tests/e2e/geocoding_stand_in.py) and asked once for good; its forecast
the same as for its degrees; a name of several places, of none, or of a
place abroad refused with what to type instead.

Usage: reeks_plaatsnaam_test.py PATH_TO_DAGWAARDE_REEKS PATH_TO_TESTS_DATA
"""
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import geocoding_stand_in
import open_meteo_stand_in


def apart_from_name(text):
    """The rows of a CSV without their place's name, and the names."""
    rows = list(csv.reader(io.StringIO(text)))
    at = rows[0].index("plaats")
    return [row[:at] + row[at + 1:] for row in rows], [row[at] for row in rows[1:]]

PROGRAM = None
DATA = None
NOW = "2026-06-12T06:00Z"


class PlaceNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.forecast = open_meteo_stand_in.StandIn(os.path.join(DATA, "uurgeg_260_2021-2030.zip"))
        cls.forecast.vary_by_place = True  # each place its own days
        cls.places = geocoding_stand_in.StandIn()

    @classmethod
    def tearDownClass(cls):
        cls.forecast.close()
        cls.places.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="dagwaarde-plaatsnaam-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.places.requests.clear()

    def reeks(self, *args):
        environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                           DAGWAARDE_VERWACHTING_URL=self.forecast.url,
                           DAGWAARDE_PLAATSEN_URL=self.places.url, DAGWAARDE_NU=NOW)
        return subprocess.run([PROGRAM, "--verwachting", "--dagen", "2", *args], capture_output=True,
                              timeout=120, env=environment)

    def test_a_name_or_postcode_gives_the_rows_of_its_degrees(self):
        # Towns people know come from the program's own list of towns, the
        # rest from the service.
        for typed, degrees, name in (
                ("Zandvoort", "52.37125,4.53306", "Zandvoort"),
                ("'s-Hertogenbosch", "51.69917,5.30417", "'s-Hertogenbosch"),
                ("beek, limburg", "50.94083,5.79722", "Beek (Limburg)"),
                ("den haag", "52.07667,4.29861", "Den Haag"), ("2042", "52.37125,4.53333", "2042 (Zandvoort)"),
                ("Bergen, Limburg", "51.60000,6.04167", "Bergen (Limburg)"),
                ("Bergen, Noord-Holland", "52.66000,4.70556", "Bergen (Noord-Holland)")):
            with self.subTest(typed=typed):
                named = self.reeks("--plaats", typed)
                self.assertEqual(named.returncode, 0, named.stderr.decode())
                by_degrees = self.reeks("--plaats", degrees)
                # The same rows, but for the name of the place after its degrees.
                rows, names = apart_from_name(named.stdout.decode())
                self.assertEqual(len(rows), 1 + 2)
                self.assertEqual(rows, apart_from_name(by_degrees.stdout.decode())[0])
                self.assertEqual(set(names), {name})
        # The service asked as documented: the name alone (in one spelling),
        # in Dutch, within the Netherlands; "Bergen" once for both provinces
        # (the list of towns has only one of them, not known enough to
        # stand for the name); nothing for the towns of the list.
        asked = [request["query"] for request in self.places.requests]
        self.assertEqual([query["name"] for query in asked], ["den haag", "2042", "bergen"])
        for query in asked:
            self.assertEqual({k: v for k, v in query.items() if k != "name"},
                             {"count": "10", "language": "nl", "countryCode": "NL", "format": "json"})
        # Kept for good: the second run asks nothing, whatever the spelling.
        self.places.requests.clear()
        for spelling in ("Den Haag", " DEN HAAG"):
            self.assertEqual(self.reeks("--plaats", spelling).returncode, 0)
        self.assertEqual(self.places.requests, [])
        # A name no place has is not kept: the gazetteer may learn it.
        for _ in range(2):
            self.assertEqual(self.reeks("--plaats", "Zandvoorderhout").returncode, 2)
        self.assertEqual(len(self.places.requests), 2)

    def test_a_name_is_counted_within_open_meteos_limits(self):
        # A name asked is one request in the ledger all runs share, beside
        # the forecast's own.
        ledger = os.path.join(self.folder, "cache", "dagwaarde", "verzoeken-open-meteo")
        self.assertEqual(self.reeks("--plaats", "52.07667,4.29861").returncode, 0)
        with open(ledger) as lines:
            forecast = len(lines.read().splitlines())
        shutil.rmtree(os.path.join(self.folder, "cache"))
        self.assertEqual(self.reeks("--plaats", "Den Haag").returncode, 0)
        with open(ledger) as lines:
            self.assertEqual(len(lines.read().splitlines()), forecast + 1)

    def test_a_name_that_means_none_or_several_is_refused(self):
        for typed, said in (
                ("Beek", "--plaats 'Beek' past bij meer dan één plaats: Beek (Limburg) en Beek (Noord-Brabant); "
                         "kies er één met de provincie erbij, bv. --plaats \"Beek, Limburg\""),
                ("Bergen", "--plaats 'Bergen' past bij meer dan één plaats: Bergen (Noord-Holland) en Bergen "
                           "(Limburg); kies er één met de provincie erbij, bv. --plaats \"Bergen, Noord-Holland\""),
                ("Bergen, Utrecht", "geen plaats 'Bergen, Utrecht' in de provincie Utrecht; wel Bergen "
                                    "(Noord-Holland) en Bergen (Limburg)"),
                ("Parijs", "geen plaats in Nederland gevonden met de naam 'Parijs'; geef de plek in graden, "
                           "bv. --plaats 52.10,5.18"),
                ("Zandvort", "geen plaats in Nederland heet 'Zandvort'; bedoel je Zandvoort (Noord-Holland)? "
                             "Of geef de plek in graden"),
                ("Atlantis", "geen plaats in Nederland gevonden met de naam 'Atlantis'"),
                ("9999", "geen plaats in Nederland gevonden met de naam '9999'")):
            with self.subTest(typed=typed):
                done = self.reeks("--plaats", typed)
                self.assertEqual((done.returncode, done.stdout), (2, b""), done.stderr.decode())
                self.assertIn("dagwaarde-reeks: " + said, done.stderr.decode())
        # Two towns people know of one name: refused from the list of towns.
        self.assertNotIn("beek", [request["query"]["name"] for request in self.places.requests])

    def test_an_answer_that_cannot_be_right_is_refused_and_not_kept(self):
        self.addCleanup(setattr, self.places, "altered", None)
        right = apart_from_name(self.reeks("--plaats", "52.07667,4.29861").stdout.decode())[0]
        for what, alter, said in (
                ("abroad", lambda place: {**place, "latitude": -23.5, "longitude": -46.6},
                 "Open-Meteo gaf Den Haag in Nederland op een plek ver buiten Nederland (-23.500,-46.600)"),
                ("a line feed", lambda place: {**place, "name": place["name"] + "\n2042,x"},
                 "Open-Meteo gaf een plaats met een naam die geen naam kan zijn"),
                ("a tab", lambda place: {**place, "admin1": "Noord\tHolland"},
                 "Open-Meteo gaf een plaats met een naam die geen naam kan zijn"),
                ("a long name", lambda place: {**place, "name": "Den Haag" * 14},
                 "Open-Meteo gaf een plaats met een naam die geen naam kan zijn")):
            with self.subTest(what):
                self.places.altered = alter
                done = self.reeks("--plaats", "Den Haag")
                self.assertEqual((done.returncode, done.stdout), (1, b""), done.stderr.decode())
                self.assertEqual(done.stderr.decode(), "dagwaarde-reeks: de plaatsnaam 'Den Haag' opzoeken bij "
                                 "Open-Meteo mislukt: %s\n" % said)
                # Nothing of it kept: once the service is right, so is the run.
                self.places.altered = None
                done = self.reeks("--plaats", "Den Haag")
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertEqual(apart_from_name(done.stdout.decode())[0], right)
                shutil.rmtree(os.path.join(self.folder, "cache"))

    def test_a_refusal_is_said_in_the_services_own_words(self):
        self.places.refusal = "Daily API request limit exceeded"
        self.addCleanup(setattr, self.places, "refusal", None)
        done = self.reeks("--plaats", "Den Haag")
        self.assertEqual((done.returncode, done.stdout), (1, b""), done.stderr.decode())
        self.assertEqual(done.stderr.decode(),
                         "dagwaarde-reeks: de plaatsnaam 'Den Haag' opzoeken bij Open-Meteo mislukt: Open-Meteo "
                         "weigert de vraag; Open-Meteo zegt: \"Daily API request limit exceeded\"\n")

    def test_a_service_that_cannot_be_reached_is_said(self):
        environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                           DAGWAARDE_VERWACHTING_URL=self.forecast.url,
                           DAGWAARDE_PLAATSEN_URL="http://127.0.0.1:9/v1/search", DAGWAARDE_NU=NOW,
                           DAGWAARDE_KNMI_PAUSE="0")
        done = subprocess.run([PROGRAM, "--verwachting", "--plaats", "Den Haag"], capture_output=True,
                              timeout=120, env=environment)
        self.assertEqual((done.returncode, done.stdout), (1, b""), done.stderr.decode())
        self.assertIn("dagwaarde-reeks: de plaatsnaam 'Den Haag' opzoeken bij Open-Meteo mislukt: geen "
                      "verbinding met 127.0.0.1", done.stderr.decode())


if __name__ == "__main__":
    PROGRAM, DATA = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
