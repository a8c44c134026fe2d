#pragma once
// What the printer's own history writes into its fiscal memory (and its log):
// one function per kind of event, whichever command or diagnostic causes it.
// (Fiscalization and VAT changes are recorded with the configuration.)
// Each writes in the transaction of the command it is called from.
//
// Dates are written "DD.MM.YYYY", times "hh:mm", money with two decimals.

#include "commands_shared.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tervo::sim::fm_history {

// Table 5: a daily closing with the figures of the business day that it
// closes, taken from the day's counters (so: before they are reset).
// `businessDay` is DDMMYYYY.
void dailyClosing(Printer& printer, std::int64_t number, const std::string& businessDay,
                  const DateTime& closedAt);

// Table 3: a master reset.
void masterReset(Printer& printer, const DateTime& at);

// Tables 7, 8 and 9: the display, the printer mechanism or the fiscal memory
// was unplugged at `unplugged` and is back at `at`.
void disconnection(Printer& printer, int table, const DateTime& unplugged, const DateTime& at);

// Table 10: the printer asks for service; `reasonUtf8` says why in the log.
void serviceNotice(Printer& printer, const DateTime& at, std::string_view reasonUtf8);

// "DD.MM.YYYY" and "hh:mm".
std::string dateText(const DateTime& t);
std::string timeText(const DateTime& t);

} // namespace tervo::sim::fm_history
