#include "graph/editors/YEnvelopePointsText.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatScanner.h"
#include "graph/editors/YEnvelopeGraph.h"
#include "gui/values/expressions/YExpression.h"
#include "gui/values/expressions/YExpressionVariables.h"
#include "core/streams/YStream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

[[noreturn]] void Refuse(int64_t line, const char* why) {
    std::string text = "Line " + std::to_string(line) + ": " + why;
    throw YException(YString::FromCString(text.c_str()));
}

// The number at the start of a field: leading blanks skipped, ',' read as the decimal point,
// anything after the number ignored; a field that does not start with a number reads as 0. A
// number beyond the range of a double reads as the typed numbers do, infinite or 0, and the
// clamp into the envelope's ranges takes it from there.
double ParseField(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t' || field[i] == '\v' || field[i] == '\f')) ++i;
    if (i < field.size() && field[i] == '+') {
        ++i;
        if (i < field.size() && field[i] == '-') return 0.0;
    }
    // The number's characters with ',' as '.'; a number longer than the buffer goes on in a string.
    char buffer[64];
    size_t n = 0;
    std::string longer;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        const bool numberChar = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+' || c == 'e' ||
                                c == 'E';
        if (!numberChar) break;
        const char d = c == ',' ? '.' : c;
        if (n < sizeof(buffer)) {
            buffer[n++] = d;
        } else {
            if (longer.empty()) longer.assign(buffer, n);
            longer.push_back(d);
        }
    }
    const std::string_view number = longer.empty() ? std::string_view(buffer, n) : std::string_view(longer);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return TextToDouble(YString::FromCString(std::string(number).c_str()));
    if (result.ec != std::errc()) return 0.0;
    return value;
}

} // namespace

std::string FormatCSVLine(double x, double y) {
    auto fixed = [](double v) {
        if (std::fabs(v) < 1e-6) v = 0;
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.6f", v);
        return std::string(buffer);
    };
    return fixed(x) + ";" + fixed(y);
}

void WriteEnvelopeCSV(const YEnvelope& envelope, YStream& stream) {
    std::string text;
    for (int32_t i = 0; i < envelope.GetCount(); ++i) {
        text += FormatCSVLine(envelope.GetPoint(i).x, envelope.GetPoint(i).y);
        text += "\r\n";
    }
    stream.Write(text.data(), static_cast<int64_t>(text.size()));
}

std::vector<YCSVPoint> ParseEnvelopeCSV(std::string_view text) {
    if (static_cast<int64_t>(text.size()) > kCSVMaxBytes) throw YException("The file is too large.");
    std::vector<YCSVPoint> points;
    int64_t line = 0;
    size_t at = 0;
    std::string cleaned;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        // The line reader ends a line at a zero byte too.
        if (const size_t zero = text.substr(at, end - at).find('\0'); zero != std::string_view::npos) end = at + zero;
        std::string_view row = text.substr(at, end - at);
        at = end + 1;
        ++line;
        // The line reader drops every carriage return, not only the one before the line feed.
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (row.find('\r') != std::string_view::npos) {
            cleaned.assign(row);
            std::erase(cleaned, '\r');
            row = cleaned;
        }
        size_t separator = row.find(';');
        if (separator == std::string_view::npos) separator = row.find(',');
        if (separator == std::string_view::npos) separator = row.find('\t');
        if (separator == std::string_view::npos) continue;
        if (static_cast<int32_t>(points.size()) >= kCSVMaxPoints) Refuse(line, "too many points.");
        const double x = ParseField(row.substr(0, separator));
        const double y = ParseField(row.substr(separator + 1));
        points.push_back({x, y});
    }
    return points;
}

std::vector<YCSVPoint> ReadEnvelopeCSV(YStream& stream) {
    std::string text;
    char chunk[65536];
    for (;;) {
        const int64_t got = stream.Read(chunk, sizeof(chunk));
        if (got <= 0) break;
        if (static_cast<int64_t>(text.size()) + got > kCSVMaxBytes) throw YException("The file is too large.");
        text.append(chunk, static_cast<size_t>(got));
    }
    return ParseEnvelopeCSV(text);
}

void StoreCSVPoints(YEnvelope& e, const std::vector<YCSVPoint>& points, bool replace) {
    if (replace) {
        e.points.DeleteAll();
        e.AdvanceStamp();
    }
    const int64_t total = static_cast<int64_t>(e.GetCount()) + static_cast<int64_t>(points.size());
    if (total > kCSVMaxPoints) throw YException("Too many points.");
    e.points.SetCapacity(std::max(e.points.GetCapacity(), static_cast<int32_t>(total)));
    for (const YCSVPoint& p : points) {
        // Upper bound first: an inverted range yields the lower bound.
        const double x = std::max(e.MinX, std::min(e.MaxX, p.x));
        const double y = std::max(e.MinY, std::min(e.MaxY, p.y));
        e.AppendPoint(new YEnvelopePoint(x, y, 0.0));
    }
    e.SortPoints();
    e.Validate();
    e.AdvanceStamp();
}

bool FillEnvelopeFromFormula(YEnvelope& e, const YString& formula, int32_t count) {
    YExpressionVariables variables;
    YBinding<double>* x = variables.Add(YString("x"), 0.0);
    std::unique_ptr<YExpression> expression;
    try {
        expression = YExpression::Parse(formula, variables);
    } catch (const YException&) {
        return false;
    }
    if (!expression) return false;
    const int32_t n = std::clamp(count, 2, 256);
    std::vector<YCSVPoint> samples;
    const double step = (e.MaxX - e.MinX) / (n - 1);
    for (int32_t i = 0; i < n; ++i) {
        const double at = e.MinX + i * step;
        x->Set(at);
        const double y = expression->Evaluate(variables);
        // A division by zero or the logarithm of a negative number would put a point outside every
        // range; such a formula leaves the envelope as it is.
        if (!std::isfinite(y)) return false;
        samples.push_back({at, std::max(e.MinY, std::min(e.MaxY, y))});
    }
    YLockGuard guard(e.lock, true, kEnvelopeExclusive);
    e.points.DeleteAll();
    e.AdvanceStamp();
    for (const YCSVPoint& p : samples) e.AppendPoint(new YEnvelopePoint(p.x, p.y, 0.0));
    e.SortPoints();
    e.Validate();
    e.AdvanceStamp();
    return true;
}
