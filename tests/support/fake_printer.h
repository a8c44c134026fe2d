#pragma once
// A scripted printer that stands in for tervocomm: constructing a FakePrinter
// installs it through setCommApi, destroying it puts the real library back.
// Only one exists at a time.
//
// Texts are CP1250 bytes, as the real library's are (utf8ToCp1250 in tests).
//
// Script: replies per command, optionally per argument text. Replies queued
// for the same key are used in order; the last one stays for later sends. A
// command without a script succeeds with an empty response.
//
//   FakePrinter printer;
//   printer.on("gP", "27", {0, "27\t0x0000ABCD"});
//   printer.on("sD", {55});                 // any arguments: fails with 55
//   printer.on("gDT", {0, "x", /*readFails*/ true});
//
// Record: every call of the nine operations, in order, with its arguments,
// the link it used and the calling thread (calls(), sent(), count()). A call
// on a link that is not open (closed or never opened) is counted by misuse().
//
// Blocking: holdNext("cmd") makes the next send of "cmd" wait until
// release() or until abort() is called on its link (then it returns
// TERVO_E_ABORTED, as the real library does). waitUntilHeld() waits for a
// send to be waiting, for tests of cancel and abort.
//
// At most 4096 links are opened in the life of one FakePrinter.
//
// Failing one send by its place: failSend(n, code) (a table over every step
// of a job).
//
// Opening: failOpens(code) makes every open return null with `code` from the
// last-open-error operation; error texts come from setErrorText (a code
// without a text has none: the operation returns -1).

#include <tervocomm.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace parvel::test {

class FakePrinter {
public:
    struct Reply {
        int code = 0;
        std::string response;
        bool readFails = false; // the read writes junk and returns a negative code
    };

    enum class Op {
        OpenUsb,
        OpenRs232,
        OpenEthernet,
        Close,
        LastOpenError,
        Send,
        Read,
        ErrorText,
        Abort
    };

    struct Call {
        Op op;
        std::string command;   // Send: the command; OpenEthernet: the address
        std::string arguments; // Send: the arguments ("" for null)
        int a = 0, b = 0,
            c = 0; // OpenUsb: port; OpenRs232: port, baud, link address; ErrorText: code
        TervoLink* link = nullptr;
        std::thread::id thread;
    };

    FakePrinter();
    ~FakePrinter();
    FakePrinter(const FakePrinter&) = delete;
    FakePrinter& operator=(const FakePrinter&) = delete;

    void on(const std::string& command, Reply reply);
    void on(const std::string& command, const std::string& arguments, Reply reply);
    void failOpens(int code);
    // The n-th send from now on (1 = the next one) fails with `code`, whatever
    // the script says; 0 turns it off.
    void failSend(int n, int code);
    void setErrorText(int code, std::string text);

    // abortReleases = false: abort() is recorded but does not end the wait
    // (a library whose abort does nothing is allowed).
    void holdNext(const std::string& command, bool abortReleases = true);
    bool waitUntilHeld(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void release();

    std::vector<Call> calls() const;
    // "command arguments" of every send, in order ("command" alone without arguments).
    std::vector<std::string> sent() const;
    int count(Op op) const;
    int openLinks() const; // opened and not yet closed
    int misuse() const;    // calls on a link that was not open
    // Off: calls are no longer recorded (benchmarks); misuse is still counted.
    void keepRecord(bool on);
    // Called on the calling thread after each call is recorded, without the
    // fake's lock (a test looks at the job state at that moment).
    void setCallHook(std::function<void(const Call&)> hook);

private:
    friend struct FakeApi;
    TervoLink* open(Call call);
    int close(TervoLink* link);
    int lastOpenError();
    int send(TervoLink* link, const char* command, const char* arguments);
    int read(TervoLink* link, char* buffer, unsigned size);
    int errorText(int code, char* buffer, unsigned size);
    int abort(TervoLink* link);
    void record(Call call);
    void afterCall(const Call& call);
    bool isOpen(TervoLink* link) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::pair<std::string, std::optional<std::string>>, std::vector<Reply>> script_;
    std::map<int, std::string> errorTexts_;
    std::optional<int> openFailure_;
    int sendsUntilFailure_ = 0;
    int sendFailure_ = 0;
    std::vector<Call> calls_;
    std::vector<char> links_; // a link is the address of one of these bytes
    std::vector<bool> open_;
    std::map<TervoLink*, Reply> last_;
    std::optional<std::string> holdCommand_;
    bool held_ = false;
    bool released_ = false;
    bool aborted_ = false;
    bool abortReleases_ = true;
    std::function<void(const Call&)> hook_;
    int misuse_ = 0;
    std::size_t nextLink_ = 0;
    bool recording_ = true;
};

} // namespace parvel::test
