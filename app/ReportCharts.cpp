/*
 * Turns the minute-by-minute record of a played game into four SVG line charts. Hours, SeriesOf
 * and Marks reshape the record into plain arrays, DrawReportCharts groups them into one Chart per
 * picture, and DrawChart has PLplot write each to a temporary file, reads it back and trims it to
 * a single svg element that a page can embed. The hours and every series begin with a point for
 * the start of play, ahead of the first minute, so x and y have the same length.
 */
#include "app/ReportCharts.h"

#include <fmt/format.h>
#include <plplot/plstream.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace encore {

namespace {

struct Rgb {
    int r, g, b;
};

struct Line {
    std::string name;
    // One value for each entry of the chart's hours.
    std::vector<double> y;
    Rgb colour;
};

struct Chart {
    std::string title;
    std::string yLabel;
    std::vector<double> hours;  // the x of every point
    std::vector<Line> lines;
    std::vector<double> marks;  // game hours of purchases and unlocks
};

// Small in units with large letters, so that text stays readable when the
// chart shrinks to a phone's width.
constexpr int kChartWidth = 560;
constexpr int kChartHeight = 380;
constexpr Rgb kInk{30, 30, 30};
constexpr Rgb kMarkColour{150, 150, 150};

// A scale that starts at 0 and leaves room above the highest point for the
// legend.
double TopOf(const Chart& chart)
{
    // A highest point of 1000 gives a scale up to 1400. A chart with nothing above zero gets 1,
    // because PLplot needs a window of non-zero height.
    double top = 0;
    for (const Line& line : chart.lines)
        for (const double y : line.y) top = std::max(top, y);
    return top > 0 ? top * 1.4 : 1;  // room for the legend
}

// Draws the chart and returns it as an <svg> element that scales to the
// page's width (PLplot writes a fixed size in points).
std::string DrawChart(const Chart& chart)
{
    // PLplot writes to a named file: a private one in the temporary folder.
    std::string name = (ReportTemporaryFolder() / "encore-chart-XXXXXX").string();
    // mkstemp rewrites the X's in place, so pattern is afterwards the name of the real file. It
    // points into name, which must stay alive and unchanged until the file is removed.
    char* pattern = name.data();
    const int fd = mkstemp(pattern);
    if (fd < 0) throw ReportError(fmt::format("cannot draw a chart: {}", std::strerror(errno)));
    // Only the name is needed: PLplot opens the file itself.
    close(fd);
    {
        // The stream has a block of its own so that its destructor finishes and closes the SVG
        // before the file is read back below.
        plstream pls;
        pls.sdev("svg");
        pls.sfnam(pattern);
        pls.spage(0, 0, kChartWidth, kChartHeight, 0, 0);
        pls.scolbg(255, 255, 255);
        // Colour 0 is the background, 1 the ink, 2 the marks, and line i takes 3 + i; the drawing
        // and the legend below count on the same numbering.
        pls.scol0(1, kInk.r, kInk.g, kInk.b);
        pls.scol0(2, kMarkColour.r, kMarkColour.g, kMarkColour.b);
        for (size_t i = 0; i < chart.lines.size(); ++i) {
            const Rgb c = chart.lines[i].colour;
            pls.scol0(static_cast<PLINT>(3 + i), c.r, c.g, c.b);
        }
        pls.init();
        pls.schr(0, 1.35);
        pls.adv(0);
        pls.vpor(0.23, 0.97, 0.16, 0.95);
        // At least one minute wide: a game without a finished minute has 0 as its only hour, and
        // the window would have no width.
        const double right = chart.hours.empty() ? 1 : std::max(chart.hours.back(), 1.0 / 60);
        const double top = TopOf(chart);
        pls.wind(0, right, 0, top);
        pls.col0(2);
        // Short ticks standing on the time axis, a twentieth of the scale high: 70 when top is
        // 1400.
        for (const double mark : chart.marks) pls.join(mark, 0, mark, top * 0.05);
        pls.col0(1);
        pls.width(1);
        pls.syax(12, 0);  // whole numbers on the axis, never "x10^4"
        pls.box("bcnst", 0, 0, "bcnstv", 0, 0);
        pls.mtex("b", 3.0, 0.5, 0.5, "game time (hours)");
        pls.mtex("l", 7.4, 0.5, 0.5, chart.yLabel.c_str());  // clear of nine-digit numbers
        pls.width(2);
        std::vector<double> x = chart.hours;
        for (size_t i = 0; i < chart.lines.size(); ++i) {
            std::vector<double> y = chart.lines[i].y;
            pls.col0(static_cast<PLINT>(3 + i));
            // The shorter length bounds the reading of both arrays.
            pls.line(static_cast<PLINT>(std::min(x.size(), y.size())), x.data(), y.data());
        }

        // The legend, above the plot, one entry per line and one for the marks.
        const PLINT count = static_cast<PLINT>(chart.lines.size() + (chart.marks.empty() ? 0 : 1));
        std::vector<PLINT> options(static_cast<size_t>(count), PL_LEGEND_LINE);
        std::vector<PLINT> colours, styles(static_cast<size_t>(count), 1),
            textColours(static_cast<size_t>(count), 1);
        std::vector<PLFLT> widths;
        std::vector<const char*> texts;
        for (size_t i = 0; i < chart.lines.size(); ++i) {
            // These three arrays are filled in the same order, one element per entry. texts keeps
            // pointers into the chart's own strings, which outlive the legend call.
            colours.push_back(static_cast<PLINT>(3 + i));
            widths.push_back(2);
            texts.push_back(chart.lines[i].name.c_str());
        }
        if (!chart.marks.empty()) {
            colours.push_back(2);
            widths.push_back(1);
            texts.push_back("purchase or unlock");
        }
        PLFLT legendWidth = 0, legendHeight = 0;
        pls.legend(&legendWidth, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
                   PL_POSITION_TOP | PL_POSITION_INSIDE | PL_POSITION_LEFT, 0.02, 0.03, 0.07, 0, 1, 1,
                   std::max<PLINT>(1, count), 1, count, options.data(), 0.6, 1.15, 1.5, 0, textColours.data(),
                   texts.data(), nullptr, nullptr, nullptr, nullptr, colours.data(), styles.data(),
                   widths.data(), nullptr, nullptr, nullptr, nullptr);
    }
    std::ifstream file(pattern);
    std::stringstream text;
    text << file.rdbuf();
    // Removed before the text is checked, so that the throw below leaves no file behind.
    std::remove(pattern);
    std::string svg = text.str();
    const size_t start = svg.find("<svg");
    if (start == std::string::npos)
        throw ReportError("cannot draw a chart: the plotting library wrote no SVG");
    // Drops the XML declaration and whatever else precedes the element, which have no place in the
    // middle of an HTML page.
    svg.erase(0, start);
    // Takes out the first width and the first height, those of the root element, so that the
    // page's style sheet decides the size.
    for (const std::string_view attribute : {"width=\"", "height=\""}) {
        const size_t at = svg.find(attribute);
        const size_t end = svg.find('"', at + attribute.size());
        if (at != std::string::npos && end != std::string::npos) svg.erase(at, end + 1 - at);
    }
    // The text now begins with the four characters matched above, so position 4 is where the
    // element's attributes start. The title is escaped because it stands inside quotes.
    svg.insert(4, fmt::format(" role=\"img\" aria-label=\"{}\"", HtmlEscaped(chart.title)));
    return svg;
}

std::vector<double> Hours(const ReportData& data)
{
    // Minute 90 becomes 1.5. The leading 0 is the start of play, which has no row in the data.
    std::vector<double> hours{0};
    for (const ReportMinute& minute : data.minutes) hours.push_back(minute.minute / 60.0);
    return hours;
}

// start is the value at hour 0, matching the extra point in Hours, and field picks one number out
// of each minute.
template <class Field>
std::vector<double> SeriesOf(const ReportData& data, double start, Field field)
{
    std::vector<double> values{start};
    for (const ReportMinute& minute : data.minutes) values.push_back(static_cast<double>(field(minute)));
    return values;
}

// Venues follow all the purchases, so the list is not in order of time; each mark is drawn by
// itself and needs no order. 5400 seconds become 1.5.
std::vector<double> Marks(const ReportData& data)
{
    std::vector<double> marks;
    for (const ReportPurchase& purchase : data.purchases) marks.push_back(purchase.seconds / 3600);
    for (const ReportVenue& venue : data.venues) marks.push_back(venue.seconds / 3600);
    return marks;
}

}  // namespace

std::vector<ReportChart> DrawReportCharts(const ReportData& data)
{
    const std::vector<double> hours = Hours(data);
    const std::vector<double> marks = Marks(data);
    std::vector<ReportChart> charts;

    // A chart starts without lines, and the order in which they are added sets their colour slots
    // and their places in the legend.
    Chart coins{"Coins held", "coins", hours, {}, marks};
    coins.lines.push_back(
        {"coins held", SeriesOf(data, 0, [](const ReportMinute& m) { return m.coins; }), {204, 153, 0}});
    // The first string becomes the file name in WriteReportCharts, here coins.svg.
    charts.push_back({"coins", coins.title, DrawChart(coins)});

    Chart earned{"Coins earned per minute, by source", "coins per minute", hours, {}, marks};
    earned.lines.push_back(
        {"income tick", SeriesOf(data, 0, [](const ReportMinute& m) { return m.income; }), {0, 114, 178}});
    earned.lines.push_back(
        {"taps", SeriesOf(data, 0, [](const ReportMinute& m) { return m.taps; }), {230, 159, 0}});
    earned.lines.push_back(
        {"fans' tickets", SeriesOf(data, 0, [](const ReportMinute& m) { return m.tickets; }), {0, 158, 115}});
    earned.lines.push_back(
        {"rewards", SeriesOf(data, 0, [](const ReportMinute& m) { return m.rewards; }), {204, 121, 167}});
    charts.push_back({"earnings", earned.title, DrawChart(earned)});

    Chart fans{"Fans", "fans", hours, {}, marks};
    fans.lines.push_back(
        {"fans", SeriesOf(data, 0, [](const ReportMinute& m) { return m.fans; }), {0, 114, 178}});
    charts.push_back({"fans", fans.title, DrawChart(fans)});

    Chart levels{"Level", "level", hours, {}, marks};
    // The level starts at 1 at hour 0, where the other series start at 0.
    levels.lines.push_back(
        {"level", SeriesOf(data, 1, [](const ReportMinute& m) { return m.level; }), {213, 94, 0}});
    charts.push_back({"level", levels.title, DrawChart(levels)});
    return charts;
}
}  // namespace encore
