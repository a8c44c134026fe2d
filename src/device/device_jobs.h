#pragma once
// The workers of the device jobs, as the job table starts them. Each takes
// the argument of its row in the job table.

namespace parvel {

// Parameters and status.
void identificationJob(void*);   // 2
void bitmapMemoryJob(void*);     // 17
void journalSpaceJob(void*);     // 47
void vatSummarySwitchJob(void*); // 49
void statusJob(void*);           // 50

// Clock, reset and mechanism tests.
void setClockJob(void*);          // 1
void readClockJob(void*);         // 54
void setSerialNumberJob(void*);   // 3
void resetPrinterJob(void*);      // 4
void resetDisplayJob(void*);      // 35
void testPrintJob(void*);         // 5
void displayTestJob(void*);       // 6
void beepJob(void*);              // 7
void paperCutJob(void*);          // 8
void openDrawerJob(void* drawer); // 9, 32: "1" or "2"

// Closings.
void dailyReportJob(void* command);      // 23, 24: "pXR" or "pZR"
void periodicReportJob(void* selection); // 25, 26: "2" by dates, "1" by numbers
void closingInfoJob(void*);              // 48

// Device identity printout.
void identityPrintoutJob(void*); // 64

} // namespace parvel
