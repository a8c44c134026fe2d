/*
 * The fake printer's side of the CommApi table: each FakeApi function forwards one of the nine
 * operations to the single active FakePrinter, then runs the call hook on the call just recorded.
 * Every member operation takes the mutex, records the call, checks the link, and answers from the
 * script, the failure settings or the hold state. Links are addresses of bytes in a fixed vector,
 * handed out once each, so isOpen can map any pointer back to its slot. The constructor installs
 * kFakeApi and the destructor removes it, so operations are only meant to run while a FakePrinter
 * lives.
 */
#include "fake_printer.h"

#include "jobs/comm_api.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace parvel::test {
namespace {
// The one installed instance; every FakeApi function dereferences it, and the constructor refuses
// a second.
FakePrinter* active = nullptr;
constexpr std::size_t kMaxLinks = 4096;
// Per-thread copy of the call that thread recorded last, so afterCall gives the hook that thread's
// call even with recording off and after the lock is gone.
thread_local FakePrinter::Call lastCall;
} // namespace

struct FakeApi {
    // The argument (the member call) is evaluated first, so the call is recorded under the lock
    // before the hook runs on lastCall without it.
    template <class R> static R fired(R result) {
        active->afterCall(lastCall);
        return result;
    }
    static TervoLink* openUsb(int port) {
        // The braces fill Call in field order: op, command, arguments, then a as the port (b and c
        // take baud and link address for RS-232).
        return fired(active->open({FakePrinter::Op::OpenUsb, {}, {}, port}));
    }
    static TervoLink* openRs232(int port, int baud, unsigned char address) {
        return fired(active->open({FakePrinter::Op::OpenRs232, {}, {}, port, baud, address}));
    }
    static TervoLink* openEthernet(const char* address) {
        return fired(
            active->open({FakePrinter::Op::OpenEthernet, address != nullptr ? address : ""}));
    }
    static int close(TervoLink* link) { return fired(active->close(link)); }
    static int lastOpenError(int) { return fired(active->lastOpenError()); }
    static int send(TervoLink* link, const char* command, const char* arguments) {
        return fired(active->send(link, command, arguments));
    }
    static int read(TervoLink* link, char* buffer, unsigned size) {
        return fired(active->read(link, buffer, size));
    }
    static int errorText(int code, char* buffer, unsigned size) {
        return fired(active->errorText(code, buffer, size));
    }
    static int abort(TervoLink* link) { return fired(active->abort(link)); }
};

namespace {
const CommApi kFakeApi = {FakeApi::openUsb, FakeApi::openRs232,     FakeApi::openEthernet,
                          FakeApi::close,   FakeApi::lastOpenError, FakeApi::send,
                          FakeApi::read,    FakeApi::errorText,     FakeApi::abort};
} // namespace

// links_ supplies the bytes whose addresses serve as links; open_ holds one flag per byte.
FakePrinter::FakePrinter() : links_(kMaxLinks), open_(kMaxLinks, false) {
    if (active != nullptr)
        throw std::logic_error("only one FakePrinter at a time");
    active = this;
    setCommApi(&kFakeApi);
}

FakePrinter::~FakePrinter() {
    setCommApi(nullptr);
    active = nullptr;
}

void FakePrinter::on(const std::string& command, Reply reply) {
    std::lock_guard lock(mutex_);
    // A key with nullopt arguments matches any argument text; send tries the exact arguments
    // first.
    script_[{command, std::nullopt}].push_back(std::move(reply));
}

void FakePrinter::on(const std::string& command, const std::string& arguments, Reply reply) {
    std::lock_guard lock(mutex_);
    script_[{command, arguments}].push_back(std::move(reply));
}

void FakePrinter::failOpens(int code) {
    std::lock_guard lock(mutex_);
    openFailure_ = code;
}

void FakePrinter::failSend(int n, int code) {
    std::lock_guard lock(mutex_);
    // Example: failSend(2, c) lets the next send pass (counter 2 to 1) and fails the one after (1
    // to 0); the counter then rests at 0, so only one send fails.
    sendsUntilFailure_ = n;
    sendFailure_ = code;
}

void FakePrinter::setErrorText(int code, std::string text) {
    std::lock_guard lock(mutex_);
    errorTexts_[code] = std::move(text);
}

void FakePrinter::holdNext(const std::string& command, bool abortReleases) {
    std::lock_guard lock(mutex_);
    holdCommand_ = command;
    abortReleases_ = abortReleases;
    // Clearing the flags keeps a release or abort from an earlier hold from ending this one.
    held_ = released_ = aborted_ = false;
}

bool FakePrinter::waitUntilHeld(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return held_; });
}

void FakePrinter::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

std::vector<FakePrinter::Call> FakePrinter::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> FakePrinter::sent() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Call& call : calls_)
        if (call.op == Op::Send)
            out.push_back(call.arguments.empty() ? call.command
                                                 : call.command + " " + call.arguments);
    return out;
}

int FakePrinter::count(Op op) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Call& call : calls_)
        n += call.op == op ? 1 : 0;
    return n;
}

int FakePrinter::openLinks() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (bool isOpenLink : open_)
        n += isOpenLink ? 1 : 0;
    return n;
}

int FakePrinter::misuse() const {
    std::lock_guard lock(mutex_);
    return misuse_;
}

void FakePrinter::setCallHook(std::function<void(const Call&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

void FakePrinter::keepRecord(bool on) {
    std::lock_guard lock(mutex_);
    recording_ = on;
}

void FakePrinter::afterCall(const Call& call) {
    // The hook is copied under the lock and called outside it, so it may call calls() or sent()
    // without deadlocking on the mutex.
    std::function<void(const Call&)> hook;
    {
        std::lock_guard lock(mutex_);
        hook = hook_;
    }
    if (hook)
        hook(call);
}

void FakePrinter::record(Call call) {
    call.thread = std::this_thread::get_id();
    // Set before the recording check, and record runs before any link check, so the hook also sees
    // unrecorded calls and misuse.
    lastCall = call;
    if (!recording_)
        return;
    calls_.push_back(std::move(call));
}

bool FakePrinter::isOpen(TervoLink* link) const {
    const auto* byte = reinterpret_cast<const char*>(link);
    // Any pointer outside the byte vector, null included, counts as not open.
    if (byte < links_.data() || byte >= links_.data() + links_.size())
        return false;
    return open_[static_cast<std::size_t>(byte - links_.data())];
}

TervoLink* FakePrinter::open(Call call) {
    std::lock_guard lock(mutex_);
    record(call);
    // With failOpens set the open is still recorded but consumes no link.
    if (openFailure_)
        return nullptr;
    // Never hand out a link twice, so that a stale one shows up as misuse.
    if (nextLink_ == links_.size())
        return nullptr;
    const std::size_t i = nextLink_++;
    open_[i] = true;
    TervoLink* link = reinterpret_cast<TervoLink*>(&links_[i]);
    // The link exists only after record, so it is patched into lastCall and the recorded entry.
    lastCall.link = link;
    if (recording_)
        calls_.back().link = link;
    return link;
}

int FakePrinter::close(TervoLink* link) {
    std::lock_guard lock(mutex_);
    record({Op::Close, {}, {}, 0, 0, 0, link});
    if (!isOpen(link)) {
        ++misuse_;
        return TERVO_E_NOT_OPEN;
    }
    open_[static_cast<std::size_t>(reinterpret_cast<char*>(link) - links_.data())] = false;
    last_.erase(link);
    return 0;
}

int FakePrinter::lastOpenError() {
    std::lock_guard lock(mutex_);
    record({Op::LastOpenError});
    return openFailure_.value_or(0);
}

int FakePrinter::send(TervoLink* link, const char* command, const char* arguments) {
    std::unique_lock lock(mutex_);
    const std::string name = command != nullptr ? command : "";
    const std::string args = arguments != nullptr ? arguments : "";
    record({Op::Send, name, args, 0, 0, 0, link});
    if (!isOpen(link)) {
        ++misuse_;
        return TERVO_E_NOT_OPEN;
    }
    // The hold is cleared before waiting so only one send is held; wait releases the mutex,
    // letting release() and abort() get in.
    if (holdCommand_ && *holdCommand_ == name) {
        holdCommand_.reset();
        held_ = true;
        changed_.notify_all();
        // An abort with abortReleases_ false still notifies, but this predicate stays false and
        // the send keeps waiting.
        changed_.wait(lock, [this] { return released_ || aborted_; });
        held_ = false;
        if (aborted_) {
            // A following read on this link returns an empty response with code 0.
            last_[link] = Reply{TERVO_E_ABORTED};
            return TERVO_E_ABORTED;
        }
    }
    // The hold is checked first, so a held send can still be the one failSend fails.
    if (sendsUntilFailure_ > 0 && --sendsUntilFailure_ == 0) {
        last_[link] = Reply{sendFailure_};
        return sendFailure_;
    }
    Reply reply;
    auto it = script_.find({name, args});
    if (it == script_.end())
        it = script_.find({name, std::nullopt});
    // The front reply is removed only while others remain, which keeps the last one for later
    // sends; a command with no script gives the default Reply, code 0 and empty text.
    if (it != script_.end() && !it->second.empty()) {
        reply = it->second.front();
        if (it->second.size() > 1)
            it->second.erase(it->second.begin());
    }
    // read answers the most recent send on the same link.
    last_[link] = reply;
    return reply.code;
}

int FakePrinter::read(TervoLink* link, char* buffer, unsigned size) {
    std::lock_guard lock(mutex_);
    record({Op::Read, {}, {}, static_cast<int>(size), 0, 0, link});
    if (!isOpen(link)) {
        ++misuse_;
        return TERVO_E_NOT_OPEN;
    }
    const auto it = last_.find(link);
    // A read before any send on the link gets no response.
    if (it == last_.end())
        return TERVO_E_NO_RESPONSE;
    if (it->second.readFails) {
        if (size > 0)
            std::memset(buffer, '#', size); // junk that must not survive
        return TERVO_E_PROTOCOL;
    }
    const std::string& text = it->second.response;
    if (size == 0)
        return TERVO_E_BUFFER_TOO_SMALL;
    // One byte is kept for the terminator: the 13-byte "27\t0x0000ABCD" with size 8 copies 7 bytes
    // and returns TERVO_E_BUFFER_TOO_SMALL; with size 14 it returns 13.
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n < text.size() ? TERVO_E_BUFFER_TOO_SMALL : static_cast<int>(n);
}

int FakePrinter::errorText(int code, char* buffer, unsigned size) {
    std::lock_guard lock(mutex_);
    record({Op::ErrorText, {}, {}, code});
    // Size 0 leaves the buffer untouched; an unknown code leaves it empty; both return -1.
    if (size == 0)
        return -1;
    buffer[0] = '\0';
    const auto it = errorTexts_.find(code);
    if (it == errorTexts_.end())
        return -1;
    const std::size_t n = std::min<std::size_t>(it->second.size(), size - 1);
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = '\0';
    // Returns the number of bytes copied, so a cut text still looks like success.
    return static_cast<int>(n);
}

int FakePrinter::abort(TervoLink* link) {
    std::lock_guard lock(mutex_);
    record({Op::Abort, {}, {}, 0, 0, 0, link});
    if (!isOpen(link)) {
        ++misuse_;
        return TERVO_E_NOT_OPEN;
    }
    // abort returns 0 whether or not a send is held.
    if (abortReleases_)
        aborted_ = true;
    changed_.notify_all();
    return 0;
}

} // namespace parvel::test
