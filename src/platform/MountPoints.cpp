/*
 * Turns the kernel's mount table into a list of paths. The whole table is read into memory first,
 * then cut into lines, and the path field of each line is unescaped.
 */
#include "platform/MountPoints.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
                // With the loop's own step this passes all four characters: "\040" is octal 40, so
                // 32, a blank.
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

} // namespace

std::vector<std::string> ParseMountInfo(const std::string& text) {
    std::vector<std::string> points;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string field;
        // A line with fewer than five fields adds nothing.
        for (int i = 0; i < 5 && (fields >> field); ++i) {
            if (i == 4) points.push_back(Unescape(field));
        }
    }
    return points;
}

std::vector<std::string> ReadMountPoints() {
    std::ifstream file("/proc/self/mountinfo");
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return ParseMountInfo(text.str());
}

} // namespace platform
