#pragma once
// How the device jobs lay out their inputs and results in JobState::jobData.
// Every text is NUL-terminated within its fixed width.

#include <cstddef>
#include <cstdint>

namespace parvel {

// Job 2 (identification, results) and job 3 (serial number, input in
// `serialNumber`).
struct IdentificationData {
    char manufacturer[30];
    char modelDescription[50];
    char protocolVersion[30];
    char firmwareVersion[30];
    char serialNumber[30];
};
static_assert(offsetof(IdentificationData, serialNumber) == 140);

// Job 17.
struct BitmapMemoryData {
    char freeSpace[20];
    char size[20];
    char width[20];
};

// Job 47.
struct JournalSpaceData {
    char textFreeSpace[20];
    char binaryFreeSpace[20];
    char textSize[20];
    char binarySize[20];
};

// Job 50. Each field holds the value and, once the page has appended it, its
// meaning.
constexpr unsigned kStatusFieldSize = 30;
constexpr int kStatusFieldCount = 7;
struct StatusData {
    char printerState[kStatusFieldSize];
    char fiscalState[kStatusFieldSize];
    char dayOpened[kStatusFieldSize];
    char fiscalReceiptType[kStatusFieldSize];
    char formatProfile[kStatusFieldSize];
    char remainingFiscalMemory[kStatusFieldSize];
    char mediumCoverOpened[kStatusFieldSize];
};
static_assert(sizeof(StatusData) == kStatusFieldSize * kStatusFieldCount);

// Job 49 (input): 1 switches VAT summary printing on, anything else off.
struct VatSummarySwitch {
    std::int32_t on;
};

// Jobs 54 and 1: the printer's date and time, DDMMYYYYhhmm.
struct ClockData {
    char dateTime[13];
};

// Jobs 25 and 26 (input). `kind` is the code of ReportKindCode.
struct ReportRequest {
    std::int32_t kind;
    char first[20];
    char last[20];
};
static_assert(offsetof(ReportRequest, first) == 4 && sizeof(ReportRequest) == 44);

// The kind codes a page puts into ReportRequest::kind.
enum ReportKindCode : std::int32_t {
    kReportKindNone = 0,
    kReportKindDetailedInterval = 1,
    kReportKindInterval = 2,
    kReportKindSummary = 3,
};

// Job 48 (results).
struct ClosingInfoData {
    char businessDay[20];
    char currentDate[20];
    std::int32_t dayOpen;
    std::int32_t closingDue;
};
static_assert(offsetof(ClosingInfoData, dayOpen) == 40 && sizeof(ClosingInfoData) == 48);

} // namespace parvel
