#pragma once
// What the bingo games share about tickets (single bingo, its event games and
// music bingo): their flags, where paper only leaves no room for mixed or pay
// tickets nor for the phone card's auto dab, auto call and auto arrange, and
// mixed or pay tickets end paper only; a ticket sale's line; the printed PDF.
#include <QJsonObject>
#include <QStringList>
#include <optional>

// The flags (names without "keep.") that a Yes on `flag` turns off, so a row
// hidden meanwhile never comes back holding a Yes the DJ did not choose.
// Empty for a flag that excludes nothing.
QStringList MacTicketFlagsOff(const QString& flag);

// The line a ticket sale's reply shows: "Ticket <code>" in the booth language
// when the wall took the sale and sent its code; empty otherwise (the reply
// is then shown as any game action's).
QString MacSoldTicketLine(const std::optional<QJsonObject>& reply);
// Opens a tickets PDF the wall wrote (the file of its reply). Only a PDF in
// the wall's data folder is opened; false when the file is none (nothing is
// opened). An empty name opens nothing and is true.
bool MacOpenTicketsPdf(const QString& file);
