#include "jobs/comm_api.h"

#include <atomic>

namespace parvel {
namespace {

const CommApi kTervoComm = {
    tervo_open_usb,      tervo_open_rs232,      tervo_open_ethernet,
    tervo_close,         tervo_last_open_error, tervo_send_command,
    tervo_read_response, tervo_error_text,      tervo_abort,
};

// Atomic so that a test may swap the table while no job runs without the
// worker of the previous job and the next one disagreeing on its value.
std::atomic<const CommApi*> current{&kTervoComm};

} // namespace

const CommApi& commApi() {
    return *current.load(std::memory_order_acquire);
}

void setCommApi(const CommApi* api) {
    current.store(api != nullptr ? api : &kTervoComm, std::memory_order_release);
}

} // namespace parvel
