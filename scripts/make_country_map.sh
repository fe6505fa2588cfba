#!/usr/bin/env bash
# Makes calendar/nederland.txt, the country of the maps (--kaart): the
# Netherlands and, cut to the map's frame, Belgium and Germany, from
# DCW-GMT (the Digital Chart of the World for GMT, LGPL-3.0-or-later),
# simplified to what a map of the README's width shows. Run by hand; the
# result is kept in the project, so that building needs no extra package.
# Needs Debian's gmt and gmt-dcw.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(dpkg-query -W -f '${Version}' gmt-dcw | sed 's/-[^-]*$//')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for country in NL BE DE; do
  gmt coast -E"$country" -M > "$work/$country.txt"
done
/usr/bin/python3 - "$work" "$version" > calendar/nederland.txt <<'PYTHON'
import sys

work, version = sys.argv[1:]
# The map's frame in degrees; the neighbours are cut to it.
WEST, EAST, SOUTH, NORTH = 3.0, 7.6, 50.6, 53.8
TOLERANCE = 0.002  # degrees: 140 to 220 m, well under a pixel of the map
SMALLEST = 1e-5    # square degrees: smaller islands of the neighbours left out


def rings(path):
    ring = []
    for line in open(path):
        if line.startswith(">"):
            if ring:
                yield ring
            ring = []
        elif line.strip():
            lon, lat = map(float, line.split()[:2])
            ring.append((lon, lat))
    if ring:
        yield ring


def clip(ring):
    """Sutherland-Hodgman against the frame."""
    edges = [(lambda p: p[0] >= WEST, lambda a, b: cut_x(a, b, WEST)),
             (lambda p: p[0] <= EAST, lambda a, b: cut_x(a, b, EAST)),
             (lambda p: p[1] >= SOUTH, lambda a, b: cut_y(a, b, SOUTH)),
             (lambda p: p[1] <= NORTH, lambda a, b: cut_y(a, b, NORTH))]
    for inside, cut in edges:
        points, ring = ring, []
        for i, here in enumerate(points):
            before = points[i - 1]
            if inside(here):
                if not inside(before):
                    ring.append(cut(before, here))
                ring.append(here)
            elif inside(before):
                ring.append(cut(before, here))
    return ring


def cut_x(a, b, x):
    t = (x - a[0]) / (b[0] - a[0])
    return (x, a[1] + t * (b[1] - a[1]))


def cut_y(a, b, y):
    t = (y - a[1]) / (b[1] - a[1])
    return (a[0] + t * (b[0] - a[0]), y)


def simplify(points):
    """Douglas-Peucker, keeping the ends."""
    if len(points) < 3:
        return points
    (ax, ay), (bx, by) = points[0], points[-1]
    length = ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5
    far, at = 0.0, 0
    for i in range(1, len(points) - 1):
        px, py = points[i]
        if length == 0:
            distance = ((px - ax) ** 2 + (py - ay) ** 2) ** 0.5
        else:
            distance = abs((bx - ax) * (ay - py) - (ax - px) * (by - ay)) / length
        if distance > far:
            far, at = distance, i
    if far <= TOLERANCE:
        return [points[0], points[-1]]
    return simplify(points[:at + 1])[:-1] + simplify(points[at:])


def area(ring):
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:] + ring[:1]))) / 2


print(f"# Nederland en, tot de rand van de kaart, België en Duitsland: DCW-GMT {version}")
print("# (Digital Chart of the World voor GMT, LGPL-3.0-or-later), vereenvoudigd door")
print("# scripts/make_country_map.sh. Per vlak een regel '> LAND', dan lengte en breedte")
print("# in graden.")
for country in ("BE", "DE", "NL"):
    for ring in rings(f"{work}/{country}.txt"):
        if country != "NL":
            ring = clip(ring)
        if len(ring) < 3 or (country != "NL" and area(ring) < SMALLEST):
            continue
        # Split in two so that the ends of Douglas-Peucker stay apart.
        half = len(ring) // 2
        ring = simplify(ring[:half + 1])[:-1] + simplify(ring[half:] + ring[:1])[:-1]
        if len(ring) < 3:
            continue
        print(f"> {country}")
        for lon, lat in ring:
            print(f"{lon:.4f} {lat:.4f}")
PYTHON
