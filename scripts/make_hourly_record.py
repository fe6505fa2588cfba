#!/usr/bin/env python3
"""Writes a made-up KNMI hourly record ("uurgegevens") in the published
layout: a free-text header with the station table, the column line, then
one space-padded, comma-separated line per station and hour. The values are
random but realistic (cloud cover that drifts, a daily cycle of sunshine,
showers, fog on calm mornings), and the same for the same seed.

Usage: make_hourly_record.py OUTPUT FIRST_YEAR YEARS [--station 260] [--plain]
(--plain: the older header without "#" marks.)
"""
import argparse
import datetime
import math
import random

COLUMNS = ["STN", "YYYYMMDD", "HH", "DD", "FH", "FF", "FX", "T", "T10N", "TD", "SQ", "Q", "DR",
           "RH", "P", "VV", "N", "U", "WW", "IX", "M", "R", "S", "O", "Y"]
STATIONS = {260: (5.180, 52.100, 1.90, "De Bilt"), 240: (4.790, 52.318, -3.30, "Schiphol"),
            380: (5.762, 50.906, 114.30, "Maastricht")}


def header_lines(stations):
    lines = ["BRON: KONINKLIJK NEDERLANDS METEOROLOGISCH INSTITUUT (KNMI)",
             "Opmerking: door stationsverplaatsingen en veranderingen in waarneemmethodieken "
             "zijn deze tijdreeksen van uurwaarden mogelijk inhomogeen!",
             "",
             "STN         LON(east)   LAT(north)  ALT(m)      NAME"]
    for station in stations:
        lon, lat, alt, name = STATIONS[station]
        lines.append("%d:%14.3f%13.3f%11.2f  %s" % (station, lon, lat, alt, name))
    lines += ["",
              "YYYYMMDD = datum (YYYY=jaar,MM=maand,DD=dag) / date (YYYY=year,MM=month,DD=day)",
              "HH       = tijd (HH=uur, UT.12 UT=13 MET, 14 MEZT. Uurvak 05 loopt van 04.00 UT "
              "tot 5.00 UT",
              "N        = Bewolking (bedekkingsgraad van de bovenlucht in achtsten), tijdens de "
              "waarneming (9=bovenlucht onzichtbaar)",
              ""]
    return lines


def hour_values(rng, state, day, hour):
    """Values of the columns for one hour; state carries the weather along."""
    # Daylight around 11:40 UT, from about 8 hours in winter to 16.5 in summer.
    half_day = (12.2 + 4.3 * math.sin(2 * math.pi * (day.timetuple().tm_yday - 80) / 365)) / 2
    daylight = abs(hour - 0.5 - 11.67) < half_day
    state["cloud"] = min(8, max(0, state["cloud"] + rng.choice([-1, 0, 0, 0, 1])))
    state["wind"] = min(250, max(0, state["wind"] + rng.randint(-10, 10)))
    raining = state["cloud"] >= 6 and rng.random() < 0.3
    sun = 0 if not daylight else max(0, min(10, 10 - state["cloud"] - rng.randint(0, 2)))
    fog = 1 if state["wind"] < 20 and hour <= 10 and rng.random() < 0.2 else 0
    cloud = 9 if fog and rng.random() < 0.3 else state["cloud"]
    duration = rng.randint(1, 10) if raining else 0
    amount = rng.choice([-1, rng.randint(1, 30)]) if raining else 0
    return {"DD": rng.randrange(0, 361, 10), "FH": state["wind"], "FF": state["wind"],
            "FX": state["wind"] + rng.randint(0, 60), "T": rng.randint(-50, 250), "T10N": "",
            "TD": rng.randint(-60, 200), "SQ": -1 if sun == 0 and daylight and rng.random() < 0.1
            else sun, "Q": sun * 30, "DR": duration, "RH": amount, "P": rng.randint(9900, 10400),
            "VV": 0 if fog else rng.randint(20, 80), "N": cloud, "U": rng.randint(40, 100),
            "WW": "", "IX": 5, "M": fog, "R": int(raining), "S": 0, "O": 0, "Y": 0}


def data_lines(stations, first_year, years, seed=1):
    rng = random.Random(seed)
    for station in stations:
        state = {"cloud": 4, "wind": 40}
        day = datetime.date(first_year, 1, 1)
        end = datetime.date(first_year + years, 1, 1)
        while day < end:
            date = day.strftime("%Y%m%d")
            for hour in range(1, 25):
                values = hour_values(rng, state, day, hour)
                fields = ["%5d" % station, date, "%5d" % hour]
                fields += ["%5s" % values[name] for name in COLUMNS[3:]]
                yield ",".join(fields)
            day += datetime.timedelta(days=1)


def write_record(path, first_year, years, stations=(260,), plain=False):
    mark = "" if plain else "# "
    with open(path, "w", encoding="latin-1", newline="\n") as out:
        for line in header_lines(stations):
            out.write((mark + line).rstrip() + "\n")
        out.write(mark + ",".join("%5s" % name if i > 1 else name
                                  for i, name in enumerate(COLUMNS)) + "\n")
        if plain:
            out.write("\n")
        for line in data_lines(stations, first_year, years):
            out.write(line + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("first_year", type=int)
    parser.add_argument("years", type=int)
    parser.add_argument("--station", type=int, action="append", choices=sorted(STATIONS))
    parser.add_argument("--plain", action="store_true")
    args = parser.parse_args()
    write_record(args.output, args.first_year, args.years, tuple(args.station or [260]),
                 args.plain)


if __name__ == "__main__":
    main()
