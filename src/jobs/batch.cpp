#include "jobs/batch.h"

#include "cp1250.h"
#include "jobs/comm_api.h"
#include "jobs/job_engine.h"
#include "jobs/link_settings.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace parvel {

TervoLink* LinkHandle = nullptr;
std::atomic<int> linkAbortable{0};
char ResponseBuffer[kResponseBufferSize];

namespace {

constexpr std::size_t kErrorTextSize = sizeof(JobState::errorText);
constexpr std::size_t kDetailSize = 250;
constexpr auto kDialogPoll = std::chrono::milliseconds(10);
constexpr auto kPause = std::chrono::milliseconds(100);

std::mutex& jobStateMutex() {
    static std::mutex mutex;
    return mutex;
}

std::condition_variable dialogReadyChanged;

// Keeps the abort call and the close of a link apart: the abort thread must
// never hand the library a handle that close has already released.
std::mutex linkMutex;

void clear(const CommandEntry& entry) {
    if (entry.response != nullptr && entry.responseSize > 0)
        std::memset(entry.response, 0, entry.responseSize);
}

void setErrorText(JobState& state, int code) {
    if (commApi().errorText(code, state.errorText, kErrorTextSize) < 0)
        std::snprintf(state.errorText, kErrorTextSize, "%s", cpText("Neznáma chyba"));
    state.errorText[kErrorTextSize - 1] = '\0';
}

void appendErrorText(JobState& state, const char* label, std::string_view value) {
    const std::size_t used = strnlen(state.errorText, kErrorTextSize - 1);
    std::string tail = label;
    tail.append(value);
    const std::size_t room = kErrorTextSize - 1 - used;
    const std::size_t n = std::min(room, tail.size());
    std::memcpy(state.errorText + used, tail.data(), n);
    state.errorText[used + n] = '\0';
}

// The text after the first TAB of a "gP" answer, or nothing without a TAB.
bool valueOf(const char* answer, std::string_view& value) {
    const char* tab = std::strchr(answer, '\t');
    if (tab == nullptr)
        return false;
    value = tab + 1;
    return true;
}

bool isZeroCode(std::string_view value) {
    constexpr std::string_view zero = "0x00000000";
    return value.size() == zero.size() &&
           std::equal(value.begin(), value.end(), zero.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Reads one error parameter of the printer straight from the library, so
// that progress and resultCode stay as they are, and appends its value after
// `label` unless it says "no error".
void appendPrinterDetail(JobState& state, char (&detail)[kDetailSize], const char* parameter,
                         const char* label, bool skipEmpty) {
    const CommApi& api = commApi();
    if (api.sendCommand(LinkHandle, "gP", parameter) != 0)
        return;
    LockJobState();
    // A failed read leaves nothing behind that could pass for this answer.
    std::memset(detail, 0, sizeof detail);
    if (api.readResponse(LinkHandle, detail, sizeof detail) < 0)
        std::memset(detail, 0, sizeof detail);
    detail[sizeof detail - 1] = '\0';
    std::string_view value;
    if (valueOf(detail, value) && !(skipEmpty && value.empty()) && !isZeroCode(value))
        appendErrorText(state, label, value);
    UnlockJobState();
}

// After a printer's own error its parameters 27 (ErrorExtension) and 17
// (ErrorString) say more.
void appendPrinterDetails(JobState& state) {
    char detail[kDetailSize] = {};
    appendPrinterDetail(state, detail, "27", cpText("\nRozšírený kód chyby : "), false);
    appendPrinterDetail(state, detail, "17", cpText("\nRozšírený text chyby : "), true);
}

} // namespace

void LockJobState() {
    jobStateMutex().lock();
}
void UnlockJobState() {
    jobStateMutex().unlock();
}
void notifyDialogReady() {
    dialogReadyChanged.notify_all();
}

void RunBatch(CommandEntry* entries, int count, int ownsProgress) {
    JobState& state = jobState();
    const CommApi& api = commApi();

    // A batch started while the dialog is already up pays no wait; one that
    // waits is woken by the dialog's first tick, and looks again every 10 ms.
    int closeOnFailure = 1;
    {
        std::unique_lock lock(jobStateMutex());
        for (;;) {
            const int ready = state.dialogReady;
            closeOnFailure = state.closeOnFailure;
            if (ready != 0)
                break;
            dialogReadyChanged.wait_for(lock, kDialogPoll);
        }
    }

    if (ownsProgress == 1) {
        LockJobState();
        state.progress = 0.0;
        UnlockJobState();
    }

    int rc = 0;
    bool failedUnderCancel = false;
    for (int i = 0; i < count; ++i) {
        CommandEntry& entry = entries[i];
        LockJobState();
        const int cancelled = state.cancelRequested;
        UnlockJobState();
        if (cancelled == 1)
            break;

        if (ownsProgress == 1) {
            LockJobState();
            state.progress = std::min(state.progress + 100.0 / count, 100.0);
            UnlockJobState();
        }

        const std::string_view command = entry.command != nullptr ? entry.command : "";
        const bool noArguments = entry.arguments == nullptr || entry.arguments[0] == '\0';
        if (command == "+++") {
            OpenLink();
            clear(entry);
            if (LinkHandle == nullptr)
                break;
        } else if (command == "---") {
            CloseLink();
            clear(entry);
        } else if (command == "***") {
            std::this_thread::sleep_for(kPause);
            clear(entry);
        } else if (command == "pN" && noArguments) {
            clear(entry); // an empty line is not printed
        } else {
            rc = api.sendCommand(LinkHandle, entry.command, entry.arguments);
            LockJobState();
            // A command that fails after the technician asked to cancel (a
            // frozen printer times out, an abort cuts the call short) ends
            // as the cancel it was asked to be, not as that failure.
            failedUnderCancel = rc != 0 && state.cancelRequested == 1;
            state.resultCode = failedUnderCancel ? 0 : rc;
            if (entry.response != nullptr && entry.responseSize > 0) {
                clear(entry);
                if (api.readResponse(LinkHandle, entry.response, entry.responseSize) < 0)
                    clear(entry);
            }
            UnlockJobState();
            if (rc != 0)
                break;
        }
    }

    if (failedUnderCancel) {
        LockJobState();
        state.errorText[0] = '\0';
        UnlockJobState();
    } else if (rc != 0) {
        LockJobState();
        setErrorText(state, rc);
        UnlockJobState();
        if (rc > 0)
            appendPrinterDetails(state);
    }

    if (ownsProgress == 1) {
        LockJobState();
        state.progress = 101.0;
        UnlockJobState();
    }
    if (rc != 0 && closeOnFailure == 1)
        CloseLink();
    if (ownsProgress == 1) {
        LockJobState();
        if (state.cancelRequested == 1)
            state.cancelAcknowledged = 1;
        UnlockJobState();
    }
}

void OpenLink() {
    const CommApi& api = commApi();
    const LinkSettings settings = currentLinkSettings();
    CloseLink();

    bool usable = false;
    TervoLink* handle = nullptr;
    if (settings.connectionType == 0) {
        if (settings.comPort != -1) {
            usable = true;
            handle = api.openUsb(settings.comPort);
        }
    } else if (settings.connectionType == 1) {
        if (settings.comPort != -1 && settings.baudRate != -1) {
            usable = true;
            handle = api.openRs232(settings.comPort, settings.baudRate, settings.linkAddress);
        }
    } else if (settings.connectionType == 2) {
        if (settings.addressSet) {
            usable = true;
            handle = api.openEthernet(settings.networkAddress.c_str());
        }
    }
    {
        std::lock_guard lock(linkMutex);
        LinkHandle = handle;
    }

    JobState& state = jobState();
    LockJobState();
    state.settingsInvalid = usable ? 0 : 1;
    state.resultCode = 0;
    if (usable && handle == nullptr) {
        int code = api.lastOpenError(0);
        // A failed open must never read as success.
        if (code == 0)
            code = TERVO_E_INTERNAL;
        setErrorText(state, code);
        state.resultCode = code;
    }
    UnlockJobState();
}

void CloseLink() {
    std::lock_guard lock(linkMutex);
    if (LinkHandle != nullptr) {
        commApi().close(LinkHandle);
        LinkHandle = nullptr;
    }
}

void ExtractField(const char* source, char* destination, unsigned destinationSize, int fieldNumber,
                  char separator) {
    const std::size_t length = std::strlen(source);
    std::size_t i = 0;
    int remaining = fieldNumber - 1;
    while (i < length && remaining > 0) {
        if (source[i] == separator)
            --remaining;
        ++i;
    }
    // Copying forward from i >= j keeps an in-place extraction correct.
    unsigned j = 0;
    for (; j < destinationSize; ++j) {
        const char c = source[i + j];
        if (c == '\0' || c == separator)
            break;
        destination[j] = c;
    }
    destination[j < destinationSize ? j : destinationSize - 1] = '\0';
    destination[destinationSize - 1] = '\0';
}

void AbortThread() {
    std::lock_guard lock(linkMutex);
    if (linkAbortable.load() == 1 && LinkHandle != nullptr)
        commApi().abort(LinkHandle);
}

} // namespace parvel
