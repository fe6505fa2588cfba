"""What the tests of `dagwaarde-reeks --pagina` share: the four services'
stand-ins (forecast, ensemble, KNMI's hourly data, geocoding) serving De
Bilt's real hours, a log of nine mornings of odds, and the page made.

The geocoding stand-in answers the postcode 1861 with a place whose name
is markup (MARKUP), lying beside De Bilt, so that its past days are
observed at station 260, the one station KNMI's stand-in knows.
"""
import datetime
import glob
import hashlib
import os
import subprocess

import ensemble_stand_in
import geocoding_stand_in
import knmi_stand_in
import open_meteo_stand_in

NOW = datetime.datetime(2026, 6, 10, 6, 30)  # a Wednesday
MARKUP = "<img src=x onerror=\"document.title='gehackt'\">"
MARKUP_POSTCODE = "1861"


def nu(moment):
    return moment.strftime("%Y-%m-%dT%H:%MZ")


def model_run(now):
    """The ensemble's run at `now`: 00 or 12 UT, served six hours later."""
    ready = now - datetime.timedelta(hours=6)
    return ready.replace(hour=ready.hour // 12 * 12, minute=0)


class Services:
    def __init__(self, data):
        record = os.path.join(data, "uurgeg_260_2021-2030.zip")
        self.forecast = open_meteo_stand_in.StandIn(record)
        self.forecast.vary_by_place = True
        self.ensemble = ensemble_stand_in.StandIn(record)
        self.knmi = knmi_stand_in.StandIn(record)
        self.knmi.years_back = 2
        self.places = geocoding_stand_in.StandIn()
        self.places.altered = lambda place: (
            dict(place, name=MARKUP, latitude=52.09, longitude=5.17, admin1="Utrecht")
            if MARKUP_POSTCODE in place["postcodes"] else place)

    def all(self):
        return (self.forecast, self.ensemble, self.knmi, self.places)

    def clear(self):
        for service in self.all():
            service.requests.clear()

    def counted(self):
        """How many requests each service had."""
        return {name: len(service.requests)
                for name, service in zip(("verwachting", "kansen", "knmi", "plaatsen"), self.all())}

    def close(self):
        for service in self.all():
            service.close()


def environment(services, folder, cache="cache"):
    return dict(os.environ, XDG_CACHE_HOME=os.path.join(folder, cache),
                XDG_DATA_HOME=os.path.join(folder, "gegevens"),
                DAGWAARDE_VERWACHTING_URL=services.forecast.url,
                DAGWAARDE_KANSEN_URL=services.ensemble.url,
                DAGWAARDE_KNMI_URL=services.knmi.url,
                DAGWAARDE_PLAATSEN_URL=services.places.url,
                DAGWAARDE_KNMI_PAUSE="0", DAGWAARDE_KNMI_TIMEOUT="5", DAGWAARDE_NU=nu(NOW))


def run(program, services, env, *args, now=NOW, **options):
    services.ensemble.model_run = model_run(now)
    options.setdefault("capture_output", True)
    return subprocess.run([program, *args], timeout=600, env=dict(env, DAGWAARDE_NU=nu(now)), **options)


def log_mornings(program, services, env, mornings=9, places=(("--station", "260"), ("--plaats", MARKUP_POSTCODE))):
    """The odds of the mornings before NOW in the log, as the morning job
    keeps them, for De Bilt and the place of MARKUP_POSTCODE."""
    for back in range(mornings, 0, -1):
        morning = NOW - datetime.timedelta(days=back)
        for where in places:
            done = run(program, services, env, "--kansen", *where, now=morning)
            assert done.returncode == 0, done.stderr.decode()


def fingerprint(folder):
    """Every file of a folder and its bytes' hash."""
    found = {}
    for path in glob.glob(os.path.join(folder, "**"), recursive=True) + glob.glob(os.path.join(folder, ".*")):
        if os.path.isfile(path):
            with open(path, "rb") as data:
                found[os.path.relpath(path, folder)] = hashlib.sha256(data.read()).hexdigest()
    return found


def leftovers(folder):
    """The new pages that runs left beside the page's folder."""
    parent, name = os.path.split(folder.rstrip("/"))
    return [entry for entry in os.listdir(parent) if entry.startswith("." + name + ".pagina-")]
