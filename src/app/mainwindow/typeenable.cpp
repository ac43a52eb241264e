#include "app/mainwindow/typeenable.h"

#include <array>

namespace typeEnable {

namespace {
struct Row
{
    CommandId command;
    std::array<bool, 4> on; // types 0 to 3
};
constexpr Row kRules[] = {
    {CommandId::OrchestraHeader, {false, true, false, true}},
    {CommandId::Instrument, {false, true, false, true}},
    {CommandId::MacroDefinition, {false, true, true, true}},
    {CommandId::IncludeStatement, {false, true, true, true}},
    {CommandId::Orchestra, {false, false, true, true}},
    {CommandId::Score, {false, true, false, true}},
    {CommandId::InstrumentProperties, {false, true, true, true}},
    {CommandId::InstrumentGui, {false, false, true, true}},
    {CommandId::FieldsMapping, {false, true, false, true}},
    {CommandId::ConvertToUnified, {false, true, true, false}},
    {CommandId::ConvertToPair, {false, false, false, true}},
};
} // namespace

QList<CommandId> commands()
{
    QList<CommandId> ids;
    for (const Row &row : kRules)
        ids << row.command;
    return ids;
}

bool enabled(CommandId command, int type, bool *decided)
{
    for (const Row &row : kRules) {
        if (command != row.command)
            continue;
        if (type >= 0 && type <= 3) {
            if (decided)
                *decided = true;
            return row.on[size_t(type)];
        }
        const bool always = command == CommandId::MacroDefinition || command == CommandId::IncludeStatement;
        if (decided)
            *decided = always;
        return always;
    }
    if (decided)
        *decided = false;
    return false;
}

} // namespace typeEnable
