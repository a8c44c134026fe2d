#pragma once
// Texts of the closings: the "pR" request and what job 48 shows.

#include "device/device_job_data.h"

#include <string>

namespace parvel {

// "selection\tkind\tfirst\tlast" for "pR". `selection` is "1" (by closing
// numbers) or "2" (by dates); the kind code 2 asks for an interval closing, 3
// for a summary from the fiscal memory, anything else for a detailed interval.
std::string reportArguments(const char* selection, std::int32_t kindCode, const char* first,
                            const char* last);

// Date limits of a report by dates: from the start of the first day to the
// end of the last ("DDMMYYYY0000", "DDMMYYYY2359").
std::string firstDayLimit(int day, int month, int year);
std::string lastDayLimit(int day, int month, int year);

// What a closing-number edit keeps of `typed`: at most four digits (a value
// of 10000 or more, or a fifth character, loses its last character).
std::string keepClosingNumber(const std::string& typed);

// "DDMMYYYY..." as "DD.MM.YYYY".
std::string dottedDate(const char* dateTime);

// Fills job 48's results from the values the printer answered: the business
// day ("gDT" "6"), the current date and time ("gDT" "4") and DayOpened.
void fillClosingInfo(const char* businessDay, const char* currentDateTime, const char* dayOpened,
                     ClosingInfoData& info);

} // namespace parvel
