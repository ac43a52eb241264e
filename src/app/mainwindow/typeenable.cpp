/*
 * Decides which commands each document type enables, from a fixed table with one row per command
 * and one column per type it covers. commands lists the rows in table order. enabled finds the
 * command's row and reads the column that columnOf gives for the type.
 */
#include "app/mainwindow/typeenable.h"

#include <array>
#include <optional>

namespace TypeEnable {

namespace {
struct Row
{
    CommandId command;
    std::array<bool, 4> on; // other text, orchestra, score, unified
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

// The column of the rows for the type; none for a type they do not decide.
std::optional<size_t> columnOf(DocTypes::DocumentType type)
{
    switch (type) {
    case DocTypes::TypeText: return 0;
    case DocTypes::TypeOrchestra: return 1;
    case DocTypes::TypeScore: return 2;
    case DocTypes::TypeUnified: return 3;
    default: return std::nullopt;
    }
}
} // namespace

QList<CommandId> commands()
{
    QList<CommandId> ids;
    for (const Row &row : kRules)
        ids << row.command;
    return ids;
}

bool enabled(CommandId command, DocTypes::DocumentType type, bool *decided)
{
    for (const Row &row : kRules) {
        if (command != row.command)
            continue;
        // For example, Orchestra with a score document reads column 2, which is true.
        // ConvertToUnified with a unified document reads column 3, which is false.
        if (const std::optional<size_t> column = columnOf(type)) {
            if (decided)
                *decided = true;
            return row.on[*column];
        }
        // For a type outside the four columns, only the macro and include rows answer, and their
        // answer is true.
        const bool always = command == CommandId::MacroDefinition || command == CommandId::IncludeStatement;
        if (decided)
            *decided = always;
        return always;
    }
    // A command with no row is disabled and left undecided.
    if (decided)
        *decided = false;
    return false;
}

} // namespace TypeEnable
