// The program's job table: every job code with its worker. It lives here, at
// the composition root, so that the job engine knows rows and no subsystem.

#include "jobs/job_table.h"

#include "config/config_jobs.h"
#include "config/info_printouts.h"
#include "device/device_jobs.h"
#include "fiscalmem/fm_jobs.h"
#include "journal/journal_jobs.h"
#include "journal/journal_verify_job.h"
#include "service/logo_jobs.h"
#include "service/service_jobs.h"

namespace parvel {
namespace {

using Arg = JobArgument;

// One row per job. A row whose worker is nullptr reports the job as not
// supported, exactly like a code missing from the table.
const JobTableRow kJobs[] = {
    {1, setClockJob},                         // set date and time ("sD", "dTA")
    {2, identificationJob},                   // read identification (five "gP")
    {3, setSerialNumberJob},                  // set serial number ("SETSERIALNUM")
    {4, resetPrinterJob},                     // reset the printer ("rP")
    {5, testPrintJob},                        // non-fiscal test print ("bNF", "pN", "eNF")
    {6, displayTestJob},                      // display test
    {7, beepJob},                             // beep ("sI")
    {8, paperCutJob},                         // paper cut ("cP")
    {9, openDrawerJob, Arg::Text, "1"},       // open cash drawer 1 ("oD")
    {10, serviceEventReadJob},                // service events ("gIR")
    {11, serviceEventConfirmJob},             // service events ("aIR", "gIR")
    {12, serviceEventResetJob},               // service events ("rIR", "gIR")
    {13, readVatIdJob},                       // read the VAT identifier ("gD" 33)
    {14, writeVatIdJob},                      // write the VAT identifier ("sSFI")
    {15, readDkpJob},                         // read the DKP ("gD" 32)
    {16, writeDkpJob},                        // write the DKP ("sU")
    {17, bitmapMemoryJob},                    // read three device parameters ("gP")
    {18, writeLinesJob, Arg::Text, "sHL"},    // write the header lines
    {19, writeLinesJob, Arg::Text, "sTL"},    // write the trailer lines
    {20, readLinesJob, Arg::Text, "18"},      // read the header lines ("gP" 18, "gHL")
    {21, readLinesJob, Arg::Text, "19"},      // read the trailer lines ("gP" 19, "gTL")
    {22, writeLogoJob},                       // load a logo bitmap ("sB")
    {23, dailyReportJob, Arg::Text, "pXR"},   // overview closing, X report
    {24, dailyReportJob, Arg::Text, "pZR"},   // Z report
    {25, periodicReportJob, Arg::Text, "2"},  // closing report by date ("pR", "oP")
    {26, periodicReportJob, Arg::Text, "1"},  // closing report by number ("pR", "oP")
    {27, readVatRatesJob},                    // read VAT rates ("gP" 20, "gVE")
    {28, writeVatRatesJob},                   // write VAT rates ("sVT")
    {29, readSetForSummaryJob},               // read the whole configuration set
    {30, fiscalizeJob},                       // fiscalize ("sFM")
    {31, writeSetJob},                        // write the whole configuration set
    {32, openDrawerJob, Arg::Text, "2"},      // open cash drawer 2 ("oD")
    {33, logSaveJob},                         // save the log and all parameters ("gNLR", "gP")
    {34, fmReadJob, Arg::ParentWindow},       // fiscal-memory table download
    {35, resetDisplayJob},                    // reset the display ("dTA")
    {36, readSetForWizardJob},                // read the configuration set for the wizard
    {37, journalDownloadJob, Arg::Text, "1"}, // text journal download
    {38, journalDownloadJob, Arg::Text, "2"}, // binary journal download
    {39, fiscalSummaryPrintoutJob},           // print the fiscalization summary
    {40, journalCardJob, Arg::JournalBlock, "eJ", "1"}, // save the text journal to the card
    {41, journalCardJob, Arg::JournalBlock, "eJ", "2"}, // save the binary journal to the card
    {42, journalCardJob, Arg::JournalBlock, "cJ", "1"}, // erase the text journal
    {43, journalCardJob, Arg::JournalBlock, "cJ", "2"}, // erase the binary journal
    {44, programLogosJob},                    // activate logo bitmaps ("sAB")
    {45, logEraseJob},                        // erase the printer's log ("rIR")
    {46, fmSaveJob},                          // fiscal-memory download to files
    {47, journalSpaceJob},                    // read four device parameters ("gP")
    {48, closingInfoJob},                     // closing information ("gDT", "gP")
    {49, vatSummarySwitchJob},                // write one device parameter ("sP")
    {50, statusJob},                          // read the status parameters ("gP")
    {51, documentListJob},                    // journal documents ("gJSI", "gBDJI", "gDJI")
    {52, documentPrintJob},                   // journal print ("pJC")
    {53, consoleJob, Arg::None, nullptr, nullptr, true}, // command console, its own link
    {54, readClockJob},                       // read date and time ("gDT")
    {55, serviceEventPrintJob, Arg::Text, "1"}, // service-event printout, event 1
    {56, serviceEventPrintJob, Arg::Text, "2"}, // service-event printout, event 2
    {57, serviceEventPrintJob, Arg::Text, "3"}, // service-event printout, event 3
    {58, documentLinesJob},                   // lines of one journal document ("gJL")
    {59, logoTestPrintJob, Arg::ParentWindow}, // header logo and test document
    {64, identityPrintoutJob},                // print the device information
    // Jobs of this program's own, beyond the printer's numbering.
    {kJournalVerifyJob, journalVerifyJob},    // the journal archive against table 6
};

} // namespace

std::span<const JobTableRow> programJobTable() {
    return kJobs;
}

} // namespace parvel
