#!/usr/bin/env bash
# Makes geo/nederland.txt, the country of the maps (--kaart): the
# Netherlands and, cut to the map's frame, Belgium and Germany, from
# DCW-GMT (the Digital Chart of the World for GMT, LGPL-3.0-or-later),
# simplified to what a map of the README's width shows. The chart lacks
# the dams that close off the IJsselmeer, the Markermeer and the Oosterschelde:
# they are added as the lines they are, from their published coordinates
# (see DAMS). Of the Noordzeekanaal the chart has only the two ends, which
# at the map's scale read as loose specks: they are closed (see CLOSED).
# Run by hand; the result is kept in the project, so that building needs
# no extra package. Needs Debian's gmt and gmt-dcw.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(dpkg-query -W -f '${Version}' gmt-dcw | sed 's/-[^-]*$//')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for country in NL BE DE; do
  gmt coast -E"$country" -M > "$work/$country.txt"
done
/usr/bin/python3 - "$work" "$version" > geo/nederland.txt <<'PYTHON'
import math
import sys

work, version = sys.argv[1:]
# The map's frame in degrees; the neighbours are cut to it.
WEST, EAST, SOUTH, NORTH = 3.0, 7.6, 50.6, 53.8
TOLERANCE = 0.002  # degrees: 140 to 220 m, well under a pixel of the map
SMALLEST = 1e-5    # square degrees: smaller islands of the neighbours left out

# The dams the chart lacks, each as its ends and bends (longitude,
# latitude): the ends where the dam meets the chart's coast, the bends from
# the works' published coordinates (Rijkswaterstaat; the Afsluitdijk by Den
# Oever, Breezanddijk, Kornwerderzand and Zurich) and, for the Houtribdijk
# and the Oesterdam, by KNMI's stations that stand on them (258 and 331 in
# KNMI's station list). Drawn as land DAM_WIDTH wide.
DAMS = {
    "Afsluitdijk": [(5.038, 52.934), (5.205, 53.011), (5.336, 53.072), (5.394, 53.104)],
    "Houtribdijk": [(5.290, 52.701), (5.401, 52.649), (5.438, 52.526)],
    "Oosterscheldekering": [(3.710, 51.671), (3.692, 51.638), (3.670, 51.588)],
    "Oesterdam": [(4.212, 51.511), (4.194, 51.481), (4.213, 51.438)],
}
DAM_WIDTH = 0.6  # km: a line on the country's map, a band on the enlarged west
# The Noordzeekanaal's two ends in the chart, closed: the coast runs straight
# from the vertex nearest the first point to the one nearest the second.
CLOSED = [((4.575, 52.466), (4.579, 52.475)),  # the harbour mouth at IJmuiden
          ((4.942, 52.388), (4.950, 52.380))]  # the port of Amsterdam, off the IJ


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


def close_ends(ring):
    """Leaves out the stretches of CLOSED: the shorter way between the two
    vertices nearest its points."""
    for a, b in CLOSED:
        nearest = [min(range(len(ring)), key=lambda i: (ring[i][0] - p[0]) ** 2 + (ring[i][1] - p[1]) ** 2)
                   for p in (a, b)]
        if any((ring[i][0] - p[0]) ** 2 + (ring[i][1] - p[1]) ** 2 > 0.005 ** 2 for i, p in zip(nearest, (a, b))):
            continue  # not this ring's
        i, j = sorted(nearest)
        if j - i <= len(ring) - (j - i):
            ring = ring[:i + 1] + ring[j:]
        else:
            ring = ring[i:j + 1]
    return ring


def dam(points):
    """The band DAM_WIDTH wide round the line through points, its corners
    mitred, in degrees."""
    lat0 = math.radians(sum(p[1] for p in points) / len(points))
    kx, ky = 111.32 * math.cos(lat0), 110.57  # km per degree
    xy = [(lon * kx, lat * ky) for lon, lat in points]
    segments = list(zip(xy, xy[1:]))
    half = DAM_WIDTH / 2
    left, right = [], []
    for k, (x, y) in enumerate(xy):
        normals = []
        for a, b in segments[max(0, k - 1):k + 1]:  # the segments that meet here
            length = math.hypot(b[0] - a[0], b[1] - a[1])
            normals.append((-(b[1] - a[1]) / length, (b[0] - a[0]) / length))
        nx, ny = (sum(n[0] for n in normals), sum(n[1] for n in normals))
        length = math.hypot(nx, ny)
        nx, ny = nx / length, ny / length
        scale = half / max(0.5, nx * normals[0][0] + ny * normals[0][1])  # the mitre
        left.append(((x + nx * scale) / kx, (y + ny * scale) / ky))
        right.append(((x - nx * scale) / kx, (y - ny * scale) / ky))
    return left + right[::-1]


def area(ring):
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:] + ring[:1]))) / 2


print(f"# Nederland en, tot de rand van de kaart, België en Duitsland: DCW-GMT {version}")
print("# (Digital Chart of the World voor GMT, LGPL-3.0-or-later), vereenvoudigd door")
print("# scripts/make_country_map.sh, met de Afsluitdijk, de Houtribdijk, de Oosterscheldekering")
print("# en de Oesterdam uit hun gepubliceerde coördinaten en zonder de losse uiteinden van")
print("# het Noordzeekanaal. Per vlak een regel '> LAND', dan lengte en breedte in graden.")
for country in ("BE", "DE", "NL"):
    for ring in rings(f"{work}/{country}.txt"):
        if country != "NL":
            ring = clip(ring)
        else:
            ring = close_ends(ring)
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
for name, points in DAMS.items():
    print(f"> NL {name}")
    for lon, lat in dam(points):
        print(f"{lon:.4f} {lat:.4f}")
PYTHON
