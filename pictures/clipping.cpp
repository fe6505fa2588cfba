/*
 * Cuts polygons to a rectangle in two ways, one for filling and one for stroking. ClipToBox trims
 * the whole ring against the four sides in turn and gives one closed shape, which may run along
 * the box. OutlineInBox cuts each edge by itself with SegmentInBox and strings the pieces that
 * meet into polylines, so no line appears along the box. Both accept a ring with or without its
 * first point repeated at the end.
 */
#include "clipping.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace pictures {
namespace {

// One side of the box: whether a point lies inside it, and where a segment
// crosses it.
struct Side {
  // A point on the side itself counts as inside.
  std::function<bool(QPointF)> inside;
  std::function<QPointF(QPointF, QPointF)> crossing;
};

// The crossing divides by the difference in x or y between the two points. It may be asked only
// for points on different sides of the line, where that difference is not 0.
std::array<Side, 4> SidesOf(const QRectF& box) {
  const auto atX = [](double x) {
    return [x](QPointF a, QPointF b) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
  };
  const auto atY = [](double y) {
    return [y](QPointF a, QPointF b) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
  };
  const double left = box.left();
  const double right = box.right();
  const double top = box.top();
  const double bottom = box.bottom();
  return {Side{[left](QPointF p) { return p.x() >= left; }, atX(left)},
          Side{[right](QPointF p) { return p.x() <= right; }, atX(right)},
          Side{[top](QPointF p) { return p.y() >= top; }, atY(top)},
          Side{[bottom](QPointF p) { return p.y() <= bottom; }, atY(bottom)}};
}

// The part of the segment from `a` to `b` inside `box` (Liang and Barsky).
std::optional<std::pair<QPointF, QPointF>> SegmentInBox(QPointF a, QPointF b, const QRectF& box) {
  const QPointF d = b - a;
  double from = 0;
  double to = 1;
  // The segment is a + t * d with t from 0 to 1, and each side asks p * t <= q.
  const std::array<std::pair<double, double>, 4> limits{{{-d.x(), a.x() - box.left()},
                                                         {d.x(), box.right() - a.x()},
                                                         {-d.y(), a.y() - box.top()},
                                                         {d.y(), box.bottom() - a.y()}}};
  for (const auto& [p, q] : limits) {
    // The segment runs parallel to this side: it lies outside it over its whole length, or the
    // side sets no limit.
    if (p == 0) {
      if (q < 0) return std::nullopt;
      continue;
    }
    const double t = q / p;
    // A negative p enters at t, a positive one leaves there. In a box from 0 to 10, the segment
    // (-5,5) to (15,5) gets from = 0.25 and to = 0.75, so (0,5) to (10,5).
    if (p < 0) {
      if (t > to) return std::nullopt;
      from = std::max(from, t);
    } else {
      if (t < from) return std::nullopt;
      to = std::min(to, t);
    }
  }
  return std::pair{a + d * from, a + d * to};
}

}  // namespace

QPolygonF ClipToBox(const QPolygonF& polygon, const QRectF& box) {
  QPolygonF kept = polygon;
  if (kept.size() > 1 && kept.first() == kept.last()) kept.removeLast();
  for (const Side& side : SidesOf(box)) {
    // last() below needs at least one point.
    if (kept.isEmpty()) break;
    QPolygonF cut;
    cut.reserve(kept.size() + 4);
    // Starting from the last point makes the closing edge the first one handled.
    QPointF previous = kept.last();
    for (const QPointF& point : kept) {
      const bool in = side.inside(point);
      // The crossing goes before the point, which keeps the ring's order: coming in adds the
      // crossing and the point, going out only the crossing.
      if (in != side.inside(previous)) cut.append(side.crossing(previous, point));
      if (in) cut.append(point);
      previous = point;
    }
    kept = std::move(cut);
  }
  return kept;
}

std::vector<QPolygonF> OutlineInBox(const QPolygonF& polygon, const QRectF& box) {
  std::vector<QPolygonF> lines;
  if (polygon.size() < 2) return lines;
  const qsizetype count = polygon.size();
  const bool closed = polygon.first() == polygon.last();
  // A triangle of three points and one of four with the first repeated both have three edges; the
  // modulo below closes the former.
  const qsizetype edges = closed ? count - 1 : count;
  for (qsizetype i = 0; i < edges; ++i) {
    const auto part = SegmentInBox(polygon[i], polygon[(i + 1) % count], box);
    if (!part) continue;
    // QPointF compares approximately, so the rounding in a + d * to does not break a line at a
    // shared corner.
    if (!lines.empty() && lines.back().last() == part->first) {
      lines.back().append(part->second);
    } else {
      lines.push_back(QPolygonF{part->first, part->second});
    }
  }
  // A ring wholly inside ends where it began: one line, not two.
  if (lines.size() > 1 && lines.back().last() == lines.front().first()) {
    // The ring started inside the box but left it on the way: the last piece runs into the start
    // point and is put before the first, with that point kept once.
    QPolygonF joined = lines.back();
    joined.removeLast();
    joined += lines.front();
    lines.front() = std::move(joined);
    lines.pop_back();
  }
  return lines;
}

}  // namespace pictures
