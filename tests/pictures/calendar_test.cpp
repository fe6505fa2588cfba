// The calendar picture: its size as the period grows, the colours of known
// days' cells and of a day without a score, the legend, the month means, and
// the files it writes.
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QRegularExpression>
#include <QtTest>

#include <map>

#include "calendar_picture.h"
#include "check_picture.h"
#include "odds_picture.h"
#include "period_bars.h"
#include "picture_file.h"
#include "week_picture.h"

using pictures::CalendarData;
using pictures::CalendarLayout;
using pictures::CellColour;
using pictures::kMissing;
using pictures::kNoRow;
using pictures::kUnknown;
using scoring::TScoreVariant;

namespace {

// Scores for the days from `first` on, one variant per list.
CalendarData Data(QDate first, std::vector<std::vector<signed char>> scores,
                  std::vector<TScoreVariant> variants = {TScoreVariant::svNMB}) {
  CalendarData data;
  data.station = 260;
  data.stationName = QStringLiteral("De Bilt");
  data.first = first;
  data.last = first.addDays(static_cast<qint64>(scores.front().size()) - 1);
  for (std::size_t v = 0; v < scores.size(); ++v) data.variants.push_back({variants[v], scores[v]});
  return data;
}

// A year from 1 January on with scores 1 to 10 going round, the second day
// of February without a score.
CalendarData YearOfScores(int year, std::vector<TScoreVariant> variants) {
  const QDate first(year, 1, 1);
  std::vector<signed char> scores(static_cast<std::size_t>(first.daysInYear()));
  for (std::size_t i = 0; i < scores.size(); ++i) scores[i] = static_cast<signed char>(i % 10 + 1);
  scores[32] = kMissing;
  return Data(first, std::vector(variants.size(), scores), variants);
}

// The days from `first` to `last` without a row, but for those given.
// The days not given are `rest`: no row by default, a row without a grade
// with kMissing.
CalendarData ScoresOn(QDate first, QDate last, std::initializer_list<std::pair<QDate, signed char>> scored,
                      signed char rest = kNoRow) {
  std::vector<signed char> scores(static_cast<std::size_t>(first.daysTo(last) + 1), rest);
  for (const auto& [date, score] : scored) scores[static_cast<std::size_t>(first.daysTo(date))] = score;
  return Data(first, {scores});
}

QColor PixelAt(const QImage& image, const QRect& rect) { return image.pixelColor(rect.center()); }

// The texts of an SVG picture, in the order drawn.
QStringList SvgTexts(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&file);
  QStringList texts;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"text") {
      texts.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
  }
  return texts;
}

// The texts of an SVG picture with the weight of their font (400 normal,
// 700 bold), as the groups round them set it.
std::vector<std::pair<QString, int>> SvgTextWeights(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&file);
  std::vector<std::pair<QString, int>> texts;
  std::vector<int> weights{400};
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const auto weight = xml.attributes().value(QStringLiteral("font-weight"));
      weights.push_back(weight.isEmpty() ? weights.back() : weight.toInt());
      if (xml.name() == u"text") {
        texts.emplace_back(xml.readElementText(QXmlStreamReader::IncludeChildElements), weights.back());
        weights.pop_back();
      }
    } else if (token == QXmlStreamReader::EndElement) {
      weights.pop_back();
    }
  }
  return texts;
}

// The texts of `draw`'s SVG, drawn into a temporary folder.
template <class Save>
QStringList Drawn(const Save& save) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("plaatje.svg"));
  if (!save(path).isEmpty()) return {};
  return SvgTexts(path);
}

// The rectangles an SVG draws in a black frame of 2 px: Qt groups each
// stroke's elements under the pen's attributes.
int BlackFrames(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  QXmlStreamReader xml(&file);
  std::vector<bool> framed;  // per open group
  int frames = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"g") {
      const auto attributes = xml.attributes();
      framed.push_back(attributes.value(QStringLiteral("stroke")) == u"#000000" &&
                       attributes.value(QStringLiteral("stroke-width")) == u"2" &&
                       attributes.value(QStringLiteral("fill")) == u"none");
    } else if (xml.isEndElement() && xml.name() == u"g") {
      framed.pop_back();
    } else if (xml.isStartElement() && xml.name() == u"rect" && !framed.empty() && framed.back()) {
      ++frames;
    }
  }
  return frames;
}

}  // namespace

class CalendarTest : public QObject {
  Q_OBJECT

 private slots:
  // A year the rows cover only in part has its mean pale and starred, the
  // days it holds said under the calendar; a whole year has neither.
  void a_part_of_a_year_is_not_shown_as_a_year() {
    std::vector<signed char> scores;
    for (QDate day(2024, 1, 1); day <= QDate(2025, 5, 26); day = day.addDays(1)) {
      scores.push_back(day.year() == 2025 ? 9 : 5);
    }
    const CalendarData data = Data(QDate(2024, 1, 1), {scores});
    const auto parts = pictures::PartYears(data, data.variants.front());
    QCOMPARE(parts.size(), std::size_t{2});
    QVERIFY(!parts[0]);
    QVERIFY(parts[1]);
    QCOMPARE(parts[1]->first, QDate(2025, 1, 1));
    QCOMPARE(parts[1]->second, QDate(2025, 5, 26));
    // A year without a row is no part of a year either.
    const CalendarData gap = ScoresOn(QDate(2023, 1, 1), QDate(2025, 12, 31), {{QDate(2023, 1, 1), 5}}, kMissing);
    std::vector<signed char> rows = gap.variants.front().byDay;
    for (QDate day(2024, 1, 1); day <= QDate(2024, 12, 31); day = day.addDays(1)) {
      rows[static_cast<std::size_t>(QDate(2023, 1, 1).daysTo(day))] = kNoRow;
    }
    const CalendarData without = Data(QDate(2023, 1, 1), {rows});
    const auto none = pictures::PartYears(without, without.variants.front());
    QCOMPARE(none.size(), std::size_t{3});
    QVERIFY(!none[0] && !none[1] && !none[2]);
    const QStringList texts = Drawn([&](const QString& path) { return pictures::Save(data, path); });
    QVERIFY(texts.contains(QStringLiteral("5,0")));
    QVERIFY(texts.contains(QStringLiteral("9,0*")));
    QVERIFY(texts.contains(QStringLiteral("* gemiddelde van een deel van het jaar: 2025 alleen 1 jan t/m 26 mei")));
  }

  // A gap in the record (no hours at all) is told apart from a day that
  // lacks a value: its own lighter grey, its own entry in the legend, and
  // the part of the year before it is the year's part.
  void a_gap_in_the_record_has_its_own_grey() {
    std::vector<signed char> scores;
    for (QDate day(2025, 1, 1); day <= QDate(2025, 12, 31); day = day.addDays(1)) {
      scores.push_back(day.month() == 2 ? kMissing : day > QDate(2025, 5, 26) ? pictures::kNoData : 6);
    }
    const CalendarData data = Data(QDate(2025, 1, 1), {scores});
    QVERIFY(pictures::CellColour(pictures::kNoData) != pictures::CellColour(kMissing));
    QVERIFY(pictures::CellColour(pictures::kNoData) != QColor(Qt::white));
    const QStringList texts = Drawn([&](const QString& path) { return pictures::Save(data, path); });
    QVERIFY(texts.contains(QStringLiteral("geen dagwaarde (waarden ontbreken)")));
    QVERIFY(texts.contains(QStringLiteral("geen gegevens (gat in de reeks)")));
    QVERIFY(texts.contains(QStringLiteral("* gemiddelde van een deel van het jaar: 2025 alleen 1 jan t/m 26 mei")));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gat.png"));
    QCOMPARE(pictures::Save(data, path), QString());
    const QImage image(path);
    const CalendarLayout layout(data);
    QCOMPARE(PixelAt(image, layout.Cell(0, QDate(2025, 7, 1))), pictures::CellColour(pictures::kNoData));
    QCOMPARE(PixelAt(image, layout.Cell(0, QDate(2025, 2, 10))), pictures::CellColour(kMissing));
    // In the legend it takes the place of "?" where the picture has none,
    // else it stands after it.
    QCOMPARE(layout.LegendSwatch(pictures::kNoData), layout.LegendSwatch(kUnknown));
    scores[40] = kUnknown;
    const CalendarData both = Data(QDate(2025, 1, 1), {scores});
    const CalendarLayout bothLayout(both);
    QVERIFY(bothLayout.LegendSwatch(pictures::kNoData).left() > bothLayout.LegendSwatch(kUnknown).right() + 100);
    QVERIFY(bothLayout.Size().width() > bothLayout.LegendSwatch(pictures::kNoData).right() + 150);
  }

  void month_means_average_scored_days_over_all_years() {
    // January: 10 (2023), 5 and 6 (2024); the missing day and "?" do not
    // count. February: no score at all. March: 3.
    const CalendarData data = ScoresOn(QDate(2023, 1, 1), QDate(2024, 3, 1),
                                       {{QDate(2023, 1, 1), 10},
                                        {QDate(2023, 1, 2), kMissing},
                                        {QDate(2024, 1, 1), 5},
                                        {QDate(2024, 1, 31), 6},
                                        {QDate(2024, 1, 15), kUnknown},
                                        {QDate(2024, 2, 10), kMissing},
                                        {QDate(2024, 3, 1), 3}});
    const auto means = pictures::MonthMeans(data, data.variants.front());
    QCOMPARE(means[0].value(), 7.0);
    QVERIFY(!means[1].has_value());
    QCOMPARE(means[2].value(), 3.0);
    QVERIFY(!means[11].has_value());
  }

  // 2023: one 10 (a day without a score does not count); 2024: 5, 6 and 3,
  // mean 4.67, with "?" left out.
  void each_row_ends_with_its_years_mean() {
    const CalendarData data = ScoresOn(QDate(2023, 1, 1), QDate(2024, 12, 31),
                                       {{QDate(2023, 6, 1), 10},
                                        {QDate(2023, 6, 2), kMissing},
                                        {QDate(2024, 1, 1), 5},
                                        {QDate(2024, 7, 1), 6},
                                        {QDate(2024, 7, 2), kUnknown},
                                        {QDate(2024, 12, 31), 3}}, kMissing);
    const auto means = pictures::YearMeans(data, data.variants.front());
    QCOMPARE(means.size(), std::size_t{2});
    QCOMPARE(means[0].value(), 10.0);
    QCOMPARE(means[1].value(), 14.0 / 3);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("jaren.png"));
    QCOMPARE(pictures::Save(data, path), QString());
    const QImage image(path);
    const CalendarLayout layout(data);
    // The mean's value on the colour of the mean.
    const QRect best = layout.YearMeanBar(0, 0);
    QCOMPARE(image.pixelColor(best.left() + 1, best.top() + 1), CellColour(10));
    const QRect poor = layout.YearMeanBar(0, 1);
    QCOMPARE(image.pixelColor(poor.left() + 1, poor.top() + 1), CellColour(5));
    const QStringList texts = Drawn([&](const QString& svg) { return pictures::Save(data, svg); });
    QVERIFY(texts.contains(QStringLiteral("10,0")));
    QVERIFY(texts.contains(QStringLiteral("4,7")));
  }

  // A year without 29 February has no gap for it: 1 March follows 28
  // February; a leap year's months after February start a day later.
  void a_common_year_has_no_gap_at_29_february() {
    const CalendarData data = ScoresOn(QDate(2023, 1, 1), QDate(2024, 12, 31),
                                       {{QDate(2023, 2, 28), 4},
                                        {QDate(2023, 3, 1), 4},
                                        {QDate(2024, 2, 29), 4}});
    const CalendarLayout layout(data);
    QCOMPARE(layout.Cell(0, QDate(2023, 3, 1)).left(), layout.Cell(0, QDate(2023, 2, 28)).right() + 1);
    QCOMPARE(layout.Cell(0, QDate(2024, 2, 29)).left(), layout.Cell(0, QDate(2023, 3, 1)).left());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("feb.png"));
    QCOMPARE(pictures::Save(data, path), QString());
    const QImage image(path);
    const QRect end = layout.Cell(0, QDate(2023, 2, 28));
    QCOMPARE(image.pixelColor(end.right() + 1, end.center().y()), CellColour(4));
  }

  // The month means say over which years each is taken: five Januaries,
  // four Junes.
  void month_means_name_their_years() {
    const CalendarData data = ScoresOn(QDate(2021, 1, 1), QDate(2025, 1, 31),
                                       {{QDate(2021, 1, 5), 6},
                                        {QDate(2025, 1, 5), 7},
                                        {QDate(2021, 6, 5), 8},
                                        {QDate(2024, 6, 5), 8}});
    const QStringList texts = Drawn([&](const QString& svg) { return pictures::Save(data, svg); });
    QVERIFY(texts.contains(QStringLiteral("'21–'25")));
    QVERIFY(texts.contains(QStringLiteral("'21–'24")));
    QVERIFY(texts.contains(QStringLiteral("Gemiddelde per maand over de jaren die eronder staan")));
  }

  void png_shows_each_day_in_its_colour_and_the_legend() {
    const CalendarData data =
        YearOfScores(2024, {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kalender.png"));
    QCOMPARE(pictures::Save(data, path), QString());
    const QImage image(path);
    const CalendarLayout layout(data);
    QCOMPARE(image.size(), layout.Size());
    for (std::size_t v = 0; v < data.variants.size(); ++v) {
      QCOMPARE(PixelAt(image, layout.Cell(v, QDate(2024, 1, 1))), CellColour(1));
      QCOMPARE(PixelAt(image, layout.Cell(v, QDate(2024, 1, 10))), CellColour(10));
      QCOMPARE(PixelAt(image, layout.Cell(v, QDate(2024, 2, 2))), CellColour(kMissing));
      QCOMPARE(PixelAt(image, layout.Cell(v, QDate(2024, 12, 31))), CellColour(366 % 10));
    }
    for (signed char score = 1; score <= 10; ++score) {
      QCOMPARE(PixelAt(image, layout.LegendSwatch(score)), CellColour(score));
    }
    QCOMPARE(PixelAt(image, layout.LegendSwatch(kMissing)), CellColour(kMissing));
    QCOMPARE(PixelAt(image, layout.LegendSwatch(kUnknown)), QColor(Qt::white));  // none here
  }

  void every_value_has_its_own_colour() {
    std::vector<QRgb> seen;
    for (int value : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, int{kMissing}, int{kUnknown}}) {
      const QRgb colour = CellColour(static_cast<signed char>(value)).rgb();
      QVERIFY2(std::find(seen.begin(), seen.end(), colour) == seen.end(), "a colour used twice");
      seen.push_back(colour);
    }
  }

  void a_question_mark_gets_its_own_look_and_legend() {
    std::vector<signed char> scores(40, 6);  // longer than a week picture
    scores[1] = kUnknown;
    const CalendarData data = Data(QDate(2024, 5, 1), {scores});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vraag.png"));
    QCOMPARE(pictures::Save(data, path), QString());
    const QImage image(path);
    const CalendarLayout layout(data);
    QCOMPARE(PixelAt(image, layout.Cell(0, QDate(2024, 5, 2))), CellColour(kUnknown));
    QCOMPARE(PixelAt(image, layout.LegendSwatch(kUnknown)), CellColour(kUnknown));
  }

  // A week: per variant the days in a row from Monday to Sunday, large
  // cells coloured by score with the score written in each.
  void a_short_span_is_a_month_calendar_per_variant() {
    const std::vector<signed char> scores{5, kUnknown, 9, kMissing, 2, 7, 10};
    CalendarData data = Data(QDate(2026, 12, 15), {scores, scores});  // a Tuesday
    data.variants[1].variant = TScoreVariant::svZon;
    QVERIFY(pictures::IsShortSpan(data));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("week.png"));
    QCOMPARE(pictures::Save(data, path), QString());
    const QImage image(path);
    QCOMPARE(image.size(), pictures::WeekSize(data));
    for (std::size_t variant = 0; variant < 2; ++variant) {
      for (int day = 0; day < 7; ++day) {
        const QRect cell = pictures::WeekCell(data, variant, day);
        // A corner of the cell, clear of its texts.
        const QColor shown = image.pixelColor(cell.right() - 4, cell.bottom() - 4);
        QCOMPARE(shown, CellColour(scores[static_cast<std::size_t>(day)]));
      }
    }
    // Tuesday to Sunday on the first row, in the second to last column;
    // Monday starts the next row; the second variant comes below.
    QCOMPARE(pictures::WeekCell(data, 0, 5).top(), pictures::WeekCell(data, 0, 0).top());
    QVERIFY(pictures::WeekCell(data, 0, 0).left() > pictures::WeekCell(data, 0, 6).left());
    QVERIFY(pictures::WeekCell(data, 0, 6).top() > pictures::WeekCell(data, 0, 0).bottom());
    QVERIFY(pictures::WeekCell(data, 1, 0).top() > pictures::WeekCell(data, 0, 6).bottom());
    const QStringList texts = Drawn([&](const QString& svg) { return pictures::Save(data, svg); });
    QVERIFY(texts.contains(QStringLiteral("Dagwaarde, station 260 De Bilt, alle versies, di 15 dec 2026 t/m ma 21 dec 2026")));
    QVERIFY(texts.contains(QStringLiteral("NMB-versie")));
    // A month is still a week picture; a day more is the calendar.
    QVERIFY(pictures::IsShortSpan(Data(QDate(2024, 1, 1), {std::vector<signed char>(31, 5)})));
    QVERIFY(!pictures::IsShortSpan(Data(QDate(2024, 1, 1), {std::vector<signed char>(32, 5)})));
  }

  // Under each day's grade what each field cost, by the legend's letters;
  // the fields that cost nothing are left out, four costs take two lines.
  // A long source line breaks, so that the picture is as wide as its days.
  void a_week_says_what_each_field_cost() {
    CalendarData data = Data(QDate(2026, 12, 14), {{6, 1, 10}, {7, 1, 10}});
    data.variants[1].variant = TScoreVariant::svZon;
    for (pictures::VariantScores& scores : data.variants) {
      scores.costsByDay = {{3, 1, 0, 0}, {3, 3, 4, 2}, {0, 0, 0, 0}};
    }
    data.source = QStringLiteral("Bron: verwachting van 14 dec 2026 06:00 UT, Open-Meteo (CC BY 4.0), modellen "
                                 "KNMI HARMONIE-AROME (tot 2,5 dagen vooruit) en ECMWF IFS (daarna)");
    const QStringList texts = Drawn([&](const QString& svg) { return pictures::Save(data, svg); });
    const auto cost = [](const char* field, int points) {
      return QString::fromUtf8(field) + QStringLiteral("\u2009\u2212") + QString::number(points);
    };
    const auto line = [](const QString& a, const QString& b) { return a + QStringLiteral("  ") + b; };
    for (const QString& expected : {line(cost("b", 3), cost("w", 1)), line(cost("b", 3), cost("w", 3)),
                                    line(cost("n", 4), cost("m", 2)), line(cost("z", 3), cost("w", 1)),
                                    line(cost("z", 3), cost("w", 3))}) {
      QVERIFY2(texts.contains(expected), qPrintable(expected));
    }
    QVERIFY(!texts.join(u'|').contains(cost("", 0)));
    QVERIFY(texts.contains(QStringLiteral("Onder de dagwaarde wat elk veld kostte: b bewolking (z zonneschijn), "
                                          "w wind, n neerslag, m mist; een veld dat niets kostte, staat er niet")));
    QCOMPARE(pictures::WeekSize(data).width(), 2 * 24 + 7 * 112 + 6 * 6);
    QVERIFY(texts.contains(QStringLiteral("KNMI HARMONIE-AROME (tot 2,5 dagen vooruit) en ECMWF IFS (daarna)")) ||
            texts.join(u' ').contains(data.source));
  }

  // Thirty days wrap into rows of weeks, Monday in the first column.
  void a_month_wraps_into_weeks_from_monday_to_sunday() {
    const CalendarData data = Data(QDate(2024, 7, 1), {std::vector<signed char>(30, 6)});  // a Monday
    int rows = 0;
    int lastTop = -1;
    for (int day = 0; day < 30; ++day) {
      const QRect cell = pictures::WeekCell(data, 0, day);
      const QDate date = data.first.addDays(day);
      QCOMPARE(cell.left(), pictures::WeekCell(data, 0, date.dayOfWeek() - 1).left());
      if (cell.top() != lastTop) {
        QCOMPARE(date.dayOfWeek(), 1);
        ++rows;
        lastTop = cell.top();
      }
    }
    QCOMPARE(rows, 5);
    QVERIFY(pictures::WeekSize(data).width() < 1000);
  }

  void size_adapts_and_stays_within_bounds_data() {
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("variants");
    QTest::newRow("one month") << 0 << 1;
    QTest::newRow("one year") << 1 << 1;
    QTest::newRow("75 years, all variants") << 75 << 3;
    QTest::newRow("300 years") << 300 << 1;
  }
  void size_adapts_and_stays_within_bounds() {
    QFETCH(int, years);
    QFETCH(int, variants);
    const QDate first(1951, 1, 1);
    const QDate last = years == 0 ? QDate(1951, 1, 31) : QDate(1950 + years, 12, 31);
    std::vector<signed char> scores(static_cast<std::size_t>(first.daysTo(last) + 1), 6);
    const std::vector<TScoreVariant> all{TScoreVariant::svNMB, TScoreVariant::svWOL,
                                         TScoreVariant::svZon};
    const CalendarData data =
        Data(first, std::vector(static_cast<std::size_t>(variants), scores),
             std::vector(all.begin(), all.begin() + variants));
    const CalendarLayout layout(data);
    QVERIFY(layout.Size().width() <= CalendarLayout::kMaxSide);
    QVERIFY(layout.Size().height() <= CalendarLayout::kMaxSide);
    // A year reads at a page's width: the picture is no wider than a page
    // shows it (a README's 1,000 pixels or so).
    QVERIFY2(layout.Size().width() <= 1000, qPrintable(QString::number(layout.Size().width())));
    // Rows never overlap: the last year's cells lie below the first's.
    const QRect firstCell = layout.Cell(static_cast<std::size_t>(variants - 1), first);
    const QRect lastCell = layout.Cell(static_cast<std::size_t>(variants - 1), last);
    QVERIFY(years < 2 || lastCell.top() > firstCell.bottom());
    QVERIFY(lastCell.bottom() < layout.Size().height());
  }

  void svg_is_well_formed_with_the_title_in_it() {
    const CalendarData data = YearOfScores(2024, {TScoreVariant::svZon});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kalender.svg"));
    QCOMPARE(pictures::Save(data, path), QString());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    const QString title = QStringLiteral(
        "Dagwaarde, station 260 De Bilt, zonneschijnversie, 1 jan 2024 t/m 31 dec 2024");
    QVERIFY(svg.contains("<title>" + title.toUtf8() + "</title>"));
    QVERIFY(svg.contains(">" + title.toUtf8() + "</text>"));
    QVERIFY(SvgTexts(path).contains(
        QStringLiteral("Bron: KNMI, uurgegevens van het weer in Nederland (open data, CC0)")));
    // Sized in pixels, as the picture is drawn; the font with fallbacks.
    const QSize size = pictures::CalendarLayout(data).Size();
    QVERIFY(svg.contains(QStringLiteral("<svg width=\"%1\" height=\"%2\"")
                             .arg(size.width()).arg(size.height()).toUtf8()));
    QVERIFY(!svg.contains("mm\""));
    QVERIFY(svg.contains("font-family=\"Carlito, Calibri, Liberation Sans, Arial, sans-serif\""));
    QVERIFY(!svg.contains("font-family=\"Carlito\""));
  }

  // A forecast names itself, when it was made, its model and Open-Meteo's
  // licence, as its caller says.
  void a_forecast_picture_carries_its_source_line() {
    CalendarData data = Data(QDate(2026, 12, 15), {{5, 6, 7}});
    data.source = QStringLiteral(
        "Bron: verwachting van 2026-12-15 14:00 UT, Open-Meteo (CC BY 4.0), model KNMI HARMONIE-AROME");
    const QStringList texts = Drawn([&](const QString& svg) { return pictures::Save(data, svg); });
    QVERIFY(texts.contains(data.source));
  }

  // Seasons as four panels with the years along each; every period its
  // label, its mean and its rank; the legend of the marks.
  // The latest period of each kind (the summer just past among all
  // summers) in a black frame, and the legend says so; a kind of one
  // period has nothing to stand out from.
  void the_latest_period_of_each_kind_is_framed() {
    const QStringList seasons{QStringLiteral("winter"), QStringLiteral("lente"), QStringLiteral("zomer"),
                              QStringLiteral("herfst")};
    for (const int years : {4, 1}) {
      pictures::BarsData data;
      data.station = 260;
      pictures::VariantBars bars{TScoreVariant::svNMB, {}};
      for (int year = 2021; year < 2021 + years; ++year) {
        for (const QString& season : seasons) {
          bars.bars.push_back({QStringLiteral("%1-%2").arg(year).arg(season), 6.0, 1, years, {}, {}});
        }
      }
      data.variants.push_back(bars);
      QTemporaryDir folder;
      const QString path = folder.filePath(QStringLiteral("seizoen.svg"));
      QCOMPARE(pictures::SaveBars(data, path), QString());
      QCOMPARE(BlackFrames(path), years > 1 ? 4 + 1 : 1);  // and the legend's
      QVERIFY(SvgTexts(path).contains(QStringLiteral("zwart omrand: de laatste van elk seizoen")));
    }
  }

  void an_overview_of_seasons_labels_every_period_with_mean_and_rank() {
    pictures::BarsData data;
    data.station = 260;
    data.stationName = QStringLiteral("De Bilt");
    pictures::VariantBars bars{TScoreVariant::svNMB, {}};
    const QStringList seasons{QStringLiteral("winter"), QStringLiteral("lente"),
                              QStringLiteral("zomer"), QStringLiteral("herfst")};
    for (int year = 2021; year <= 2024; ++year) {
      for (int s = 0; s < 4; ++s) {
        const double mean = 5.0 + 0.3 * s + 0.1 * (year - 2021);
        bars.bars.push_back({QStringLiteral("%1-%2").arg(year).arg(seasons[s]), mean,
                             year < 2024 ? std::optional(2024 - year) : std::nullopt, 3, {}, {}});
      }
    }
    data.variants.push_back(bars);
    const QStringList texts = Drawn([&](const QString& svg) { return pictures::SaveBars(data, svg); });
    QVERIFY2(texts.contains(QStringLiteral("Dagwaarde per seizoen, station 260 De Bilt, NMB-versie, "
                                          "winter 2021 t/m herfst 2024")),
             qPrintable(texts.join(u'|')));
    for (const QString& season : {QStringLiteral("lente"), QStringLiteral("zomer"),
                                  QStringLiteral("herfst"), QStringLiteral("winter")}) {
      QVERIFY(texts.contains(season));
    }
    for (const pictures::PeriodBar& bar : bars.bars) {
      QVERIFY2(texts.contains(pictures::MeanText(*bar.mean)), qPrintable(bar.period));
    }
    QCOMPARE(texts.count(QStringLiteral("2021")), 4);  // the label of each panel's first bar
    QCOMPARE(texts.count(QStringLiteral("1e")), 4);    // 2023 in each panel
    QCOMPARE(texts.count(QStringLiteral("–")), 4);     // 2024, not ranked
    QVERIFY(texts.contains(QStringLiteral("het beste kwart (hoogstens 3)")));
    QVERIFY(texts.filter(QStringLiteral("onvolledig: niet elke dag in de invoer")).size() == 1);
    QVERIFY(texts.contains(QStringLiteral("Geen staaf: geen enkele dag met een dagwaarde")));
  }

  // Four years of seasons stand side by side; fourteen stand one above the
  // other, so that the picture stays as wide as a screen reads whole.
  void seasons_side_by_side_only_while_they_fit_a_screen() {
    const auto width = [](int years) {
      pictures::BarsData data;
      data.station = 260;
      pictures::VariantBars bars{TScoreVariant::svNMB, {}};
      for (int year = 2011; year < 2011 + years; ++year) {
        for (const char* season : {"winter", "lente", "zomer", "herfst"}) {
          bars.bars.push_back({QStringLiteral("%1-%2").arg(year).arg(QString::fromLatin1(season)), 6.0, 1,
                               years, {}, {}});
        }
      }
      data.variants.push_back(bars);
      return pictures::BarsSize(data);
    };
    QVERIFY(width(4).height() < width(14).height() / 2);
    QVERIFY(width(4).width() <= 1200);
    QVERIFY2(width(14).width() <= 1200, qPrintable(QString::number(width(14).width())));
  }

  // Months as a grid: every month of every year its mean and rank.
  void an_overview_of_months_is_a_grid_with_every_mean() {
    pictures::BarsData data;
    data.station = 260;
    pictures::VariantBars bars{TScoreVariant::svWOL, {}};
    for (int year = 2021; year <= 2022; ++year) {
      for (int month = 1; month <= 12; ++month) {
        bars.bars.push_back({QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QChar(u'0')),
                             3.0 + month * 0.5 + (year - 2021) * 0.05, 2022 - year + 1, 2, {}, {}});
      }
    }
    data.variants.push_back(bars);
    const QStringList texts = Drawn([&](const QString& svg) { return pictures::SaveBars(data, svg); });
    // Each cell's mean as it shows among the cells of its month (the two
    // years' means lie 0.05 apart: where one decimal shows them alike, two).
    for (const pictures::PeriodBar& bar : bars.bars) {
      std::vector<const pictures::PeriodBar*> month;
      for (const pictures::PeriodBar& other : bars.bars) {
        if (other.period.right(2) == bar.period.right(2)) month.push_back(&other);
      }
      QVERIFY(texts.contains(pictures::ShownMean(bar, month)));
    }
    for (int month = 1; month <= 12; ++month) QVERIFY(texts.contains(pictures::MonthName(month)));
    for (int grade = 1; grade <= 10; ++grade) QVERIFY(texts.contains(QString::number(grade)));
    QVERIFY(texts.contains(QStringLiteral("Kleur van het gemiddelde:")));
    QVERIFY(texts.contains(QStringLiteral("Een leeg vak: geen enkele dag met een dagwaarde")));
    QVERIFY(texts.contains(QStringLiteral("2021")));
    QVERIFY(texts.contains(QStringLiteral("2022")));
    QCOMPARE(texts.count(QStringLiteral("1e")), 12);
  }

  // Means that show alike but rank apart get one more decimal; alike and
  // unranked, or alone, they keep one.
  void a_tie_that_is_none_shows_one_more_decimal() {
    using pictures::PeriodBar;
    const PeriodBar a{QStringLiteral("2011"), 6.34, 4, 8, QStringLiteral("6,3"), QStringLiteral("6,34")};
    const PeriodBar b{QStringLiteral("2014"), 6.26, 3, 8, QStringLiteral("6,3"), QStringLiteral("6,26")};
    const PeriodBar c{QStringLiteral("2018"), 6.30, std::nullopt, 8, QStringLiteral("6,3"), QStringLiteral("6,30")};
    const PeriodBar d{QStringLiteral("2019"), 7.04, 1, 8, QStringLiteral("7,0"), QStringLiteral("7,04")};
    const std::vector<const PeriodBar*> together{&a, &b, &c, &d};
    QCOMPARE(pictures::ShownMean(a, together), QStringLiteral("6,34"));
    QCOMPARE(pictures::ShownMean(b, together), QStringLiteral("6,26"));
    QCOMPARE(pictures::ShownMean(c, together), QStringLiteral("6,3"));
    QCOMPARE(pictures::ShownMean(d, together), QStringLiteral("7,0"));
    QCOMPARE(pictures::ShownMean(a, {&a, &d}), QStringLiteral("6,3"));
    // An exact tie shares its rank: one decimal says it.
    const PeriodBar e{QStringLiteral("2020"), 6.34, 4, 8, QStringLiteral("6,3"), QStringLiteral("6,34")};
    QCOMPARE(pictures::ShownMean(a, {&a, &e, &d}), QStringLiteral("6,3"));
    QCOMPARE(pictures::ShownMean(e, {&a, &e, &d}), QStringLiteral("6,3"));
  }

  void bars_mark_the_best_and_worst_quarter_of_their_kind_data() {
    QTest::addColumn<int>("rank");
    QTest::addColumn<int>("ranked");
    QTest::addColumn<int>("mark");
    using pictures::Mark;
    QTest::newRow("best_of_75") << 1 << 75 << int(Mark::kBest);
    QTest::newRow("third_of_75") << 3 << 75 << int(Mark::kBest);
    QTest::newRow("fourth_of_75") << 4 << 75 << int(Mark::kNone);
    QTest::newRow("73rd_of_75") << 73 << 75 << int(Mark::kWorst);
    QTest::newRow("72nd_of_75") << 72 << 75 << int(Mark::kNone);
    // A quarter: of eight, two best and two worst; of four, one each.
    QTest::newRow("second_of_8") << 2 << 8 << int(Mark::kBest);
    QTest::newRow("third_of_8") << 3 << 8 << int(Mark::kNone);
    QTest::newRow("seventh_of_8") << 7 << 8 << int(Mark::kWorst);
    QTest::newRow("second_of_4") << 2 << 4 << int(Mark::kNone);
    QTest::newRow("fourth_of_4") << 4 << 4 << int(Mark::kWorst);
    // Fewer than four ranked: nothing to set apart.
    QTest::newRow("best_of_3") << 1 << 3 << int(Mark::kNone);
    QTest::newRow("unranked") << 0 << 0 << int(Mark::kNone);
  }

  void bars_mark_the_best_and_worst_quarter_of_their_kind() {
    QFETCH(int, rank);
    QFETCH(int, ranked);
    QFETCH(int, mark);
    const pictures::PeriodBar bar{QStringLiteral("2024"), 6.0,
                                  rank > 0 ? std::optional(rank) : std::nullopt, ranked, {}, {}};
    QCOMPARE(int(pictures::MarkOf(bar)), mark);
  }

  void bars_of_seventy_years_of_months_stay_within_the_largest_side() {
    pictures::BarsData data;
    data.station = 260;
    for (auto variant : {TScoreVariant::svNMB, TScoreVariant::svWOL, TScoreVariant::svZon}) {
      pictures::VariantBars bars{variant, {}};
      for (int month = 0; month < 70 * 12; ++month) {
        bars.bars.push_back({QStringLiteral("%1-%2").arg(1951 + month / 12).arg(month % 12 + 1, 2, 10, QChar(u'0')),
                             5.5, std::nullopt, 0, {}, {}});
      }
      data.variants.push_back(bars);
    }
    const QSize size = pictures::BarsSize(data);
    QVERIFY(size.width() <= pictures::CalendarLayout::kMaxSide);
    QVERIFY(size.height() <= pictures::CalendarLayout::kMaxSide);
    QTemporaryDir folder;
    QCOMPARE(pictures::SaveBars(data, folder.filePath(QStringLiteral("staven.png"))), QString());
    QCOMPARE(QImage(folder.filePath(QStringLiteral("staven.png"))).size(), size);
  }

  // The check's two panels sit side by side; with few leads their captions
  // ran into each other. At every --dagen they stand apart, inside the
  // picture.
  void the_checks_panel_captions_never_overlap() {
    for (int leads = 1; leads <= 16; ++leads) {
      pictures::CheckData data;
      data.station = 260;
      pictures::VariantCheck variant;
      for (int lead = 0; lead < leads; ++lead) variant.bars.push_back({lead, false, 30, 50.0, 80.0});
      data.variants.push_back(variant);
      const QRect equal = pictures::CheckPanelCaption(data, 0);
      const QRect near = pictures::CheckPanelCaption(data, 1);
      QVERIFY2(equal.right() < near.left(), qPrintable(QString::number(leads)));
      QVERIFY(near.right() < pictures::CheckSize(data).width());
    }
  }

  // Under the bars of --toets --kansen, per lead and nothing beyond: the
  // lead, the days, the odds' skill and the Brier scores as the figures
  // have them.
  void the_odds_checks_figures_stand_under_their_leads() {
    pictures::OddsCheckData data;
    data.station = 260;
    pictures::VariantScoreBars variant;
    for (int lead = 0; lead < 3; ++lead) {
      variant.bars.push_back({lead, pictures::ScoredSource::kOdds, 20 + lead, 0.05 + lead / 100.0,
                              0.125, 40 - lead});
      variant.bars.push_back({lead, pictures::ScoredSource::kClimate, 20 + lead, 0.1, 0.25, 0});
      variant.bars.push_back({lead, pictures::ScoredSource::kYesterday, 20 + lead, 0.2, 0.5, -100});
    }
    data.variants.push_back(variant);
    const QStringList texts = Drawn([&](const QString& path) { return SaveOddsCheck(data, path); });
    for (const char* text : {"0", "1", "2", "20", "21", "22", "+40 %", "+39 %", "+38 %", "0,125",
                             "0,250", "0,050", "0,060", "0,070", "0,150" /* the axis, in quarters of 0,2 */}) {
      QVERIFY2(texts.contains(QString::fromLatin1(text)), text);
    }
    QVERIFY(!texts.contains(QStringLiteral("3")));       // no fourth lead
    QVERIFY(!texts.contains(QStringLiteral("-100 %")));  // gisteren's skill is the CSV's
  }

  // In the check of the odds only the title, the variant's heading and the
  // odds' skill of each lead are bold: the days, the leads, the scores and
  // the axis are not.
  void the_odds_check_bolds_only_its_headings_and_the_skill() {
    pictures::OddsCheckData data;
    data.station = 260;
    data.stationName = QStringLiteral("De Bilt");
    data.period = QStringLiteral("1 jun 2026 t/m 30 jun 2026");
    pictures::VariantScoreBars variant;
    for (int lead = 0; lead < 2; ++lead) {
      variant.bars.push_back({lead, pictures::ScoredSource::kOdds, 30, 0.05, 0.1, 40 - 5 * lead});
      variant.bars.push_back({lead, pictures::ScoredSource::kClimate, 30, 0.11, 0.2, std::nullopt});
      variant.bars.push_back({lead, pictures::ScoredSource::kYesterday, 30, 0.15, 0.25, -20});
    }
    data.variants.push_back(variant);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("toets.svg"));
    QCOMPARE(SaveOddsCheck(data, path), QString());
    QStringList bold;
    for (const auto& [text, weight] : SvgTextWeights(path)) {
      if (weight > 400) bold.push_back(text);
    }
    QCOMPARE(bold.size(), 4);
    QVERIFY2(bold[0].startsWith(QStringLiteral("Hoe goed waren de kansen, station 260 De Bilt")), qPrintable(bold[0]));
    QCOMPARE(bold.mid(1), (QStringList{QStringLiteral("NMB-versie"), QStringLiteral("+40 %"), QStringLiteral("+35 %")}));
  }

  // Under each column only the chances themselves are bold; the check's
  // grid lines are the light grid colour, not the axis text's.
  // The normal's mark as the legend draws it (a line with a tick at each
  // end) and on each day with a normal; without any normal, neither.
  void odds_picture_marks_the_normal_only_where_there_is_one() {
    const auto marks = [](bool withNormal) {
      pictures::OddsData odds;
      odds.station = 260;
      pictures::VariantOdds variant;
      std::array<int, 10> normal{};
      normal.fill(30);
      variant.days.push_back({QDate(2026, 6, 10), 18, {0, 0, 1, 2, 3, 4, 4, 2, 1, 1},
                              withNormal ? std::optional(normal) : std::nullopt, withNormal ? 30 : 0});
      odds.variants.push_back(variant);
      QTemporaryDir folder;
      const QString path = folder.filePath(QStringLiteral("kansen.svg"));
      if (!SaveOdds(odds, path).isEmpty()) return -1;
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return -1;
      static const QRegularExpression kMark(QStringLiteral("<g fill=\"#202020\"[^<]*>\\s*<rect"));
      return static_cast<int>(QString::fromUtf8(file.readAll()).count(kMark));
    };
    QCOMPARE(marks(true), 3 + 3);  // the legend's, and the day's
    QCOMPARE(marks(false), 0);
  }

  void odds_picture_bolds_the_chances_and_keeps_the_grid_light() {
    pictures::OddsData odds;
    odds.station = 260;
    odds.stationName = QStringLiteral("De Bilt");
    pictures::VariantOdds variant;
    std::array<int, 10> normal{};
    normal.fill(30);
    variant.days.push_back({QDate(2026, 6, 10), 18, {0, 0, 1, 2, 3, 4, 4, 2, 1, 1}, normal});
    odds.variants.push_back(variant);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kansen.svg"));
    QCOMPARE(SaveOdds(odds, path), QString());
    std::map<QString, int> under;  // the texts under the column, by their first word
    for (const auto& [text, weight] : SvgTextWeights(path)) {
      for (const char* start : {"mediaan", "7 of hoger:", "normaal", "mooi:", "18 leden"}) {
        if (text.startsWith(QString::fromUtf8(start))) under[QString::fromUtf8(start)] = weight;
      }
    }
    QCOMPARE(under, (std::map<QString, int>{{QStringLiteral("mediaan"), 400},
                                            {QStringLiteral("7 of hoger:"), 700},
                                            {QStringLiteral("normaal"), 400},
                                            {QStringLiteral("mooi:"), 700},
                                            {QStringLiteral("18 leden"), 400}}));
    pictures::OddsCheckData check;
    check.station = 260;
    pictures::VariantScoreBars bars;
    bars.bars.push_back({0, pictures::ScoredSource::kOdds, 40, 0.05, 0.125, 40});
    check.variants.push_back(bars);
    const QString checkPath = folder.filePath(QStringLiteral("toets.svg"));
    QCOMPARE(SaveOddsCheck(check, checkPath), QString());
    QFile file(checkPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Five grid lines, at 0 and each quarter of the axis.
    QVERIFY(QString::fromUtf8(file.readAll()).count(QStringLiteral("stroke=\"#dddddd\"")) >= 5);
  }

  // A lead checked on too few days: its count red, its skill grey and not
  // bold, and "te weinig dagen" under it; a lead with enough days bold and
  // without the warning. The axis says what it shows.
  void a_skill_of_too_few_days_is_marked() {
    pictures::OddsCheckData data;
    data.station = 260;
    pictures::VariantScoreBars variant;
    variant.bars.push_back({0, pictures::ScoredSource::kOdds, 40, 0.05, 0.125, 40});
    variant.bars.push_back({1, pictures::ScoredSource::kOdds, 20, 0.06, 0.125, 72});
    data.variants.push_back(variant);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("toets.svg"));
    QCOMPARE(SaveOddsCheck(data, path), QString());
    std::map<QString, int> weights;
    int warnings = 0;
    for (const auto& [text, weight] : SvgTextWeights(path)) {
      weights[text] = weight;
      if (text == QStringLiteral("te weinig dagen")) ++warnings;
    }
    QCOMPARE(weights[QStringLiteral("+40 %")], 700);
    QCOMPARE(weights[QStringLiteral("+72 %")], 400);
    QCOMPARE(weights[QStringLiteral("20")], 700);  // the count, red
    QCOMPARE(warnings, 1);
    QVERIFY(weights.count(QStringLiteral("rps: de fout, lager is beter")) == 1);
  }

  void files_it_cannot_make_are_errors_and_leave_no_file() {
    const CalendarData data = YearOfScores(2024, {TScoreVariant::svNMB});
    QTemporaryDir folder;
    QVERIFY(pictures::Save(data, folder.filePath(QStringLiteral("kalender.gif"))).contains(u".png"));
    QVERIFY(!pictures::Save(data, folder.filePath(QStringLiteral("absent/kalender.png"))).isEmpty());
    const CalendarData tooLong = Data(QDate(1000, 1, 1), {std::vector<signed char>(
        static_cast<std::size_t>(QDate(1000, 1, 1).daysTo(QDate(3999, 12, 31)) + 1), 5)});
    QVERIFY(pictures::Save(tooLong, folder.filePath(QStringLiteral("lang.png"))).contains(u"te lang"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
  }
};

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  CalendarTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "calendar_test.moc"
