#include "app/mainwindow/typeenable.h"

#include <array>

namespace typeEnable {

namespace {
struct Row
{
    const char *command;
    std::array<bool, 4> on; // types 0 to 3
};
constexpr Row kRules[] = {
    {"mnuHeader", {false, true, false, true}},
    {"mnuNewInstr", {false, true, false, true}},
    {"mnuNewMacro", {false, true, true, true}},
    {"mnuNewInclude", {false, true, true, true}},
    {"mnuOrchestra", {false, false, true, true}},
    {"mnuScore", {false, true, false, true}},
    {"mnuInstrEdit", {false, true, true, true}},
    {"mnuInstrGUI", {false, false, true, true}},
    {"mnuPMapping", {false, true, false, true}},
    {"mnuCSD0", {false, true, true, false}},
    {"mnuCSD1", {false, false, false, true}},
};
} // namespace

QStringList commands()
{
    QStringList names;
    for (const Row &row : kRules)
        names << QString::fromLatin1(row.command);
    return names;
}

bool enabled(const QString &command, int type, bool *decided)
{
    for (const Row &row : kRules) {
        if (command != QLatin1String(row.command))
            continue;
        if (type >= 0 && type <= 3) {
            if (decided)
                *decided = true;
            return row.on[size_t(type)];
        }
        const bool always = command == QLatin1String("mnuNewMacro") || command == QLatin1String("mnuNewInclude");
        if (decided)
            *decided = always;
        return always;
    }
    if (decided)
        *decided = false;
    return false;
}

} // namespace typeEnable
