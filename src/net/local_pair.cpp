// The in-process connection: one link of two queues of frames under a lock, the reasons each
// end is given when it ends (worded as the WebSocket client words them), and the wakes called
// outside the lock, so that a wake may send at once.
#include "net/local_pair.h"

#include <deque>
#include <mutex>
#include <utility>

#include "net/close_code.h"

namespace net {

struct LocalLink {
    std::mutex mutex;
    std::deque<std::vector<uint8_t>> waiting[2]; // frames that came to each end
    Wake wake[2];
    std::optional<Close> said[2]; // the last Close each end sent
    bool ended = false;
    std::string reason[2];
    bool broke_rules[2] = {false, false}; // each end: it ended the link on a bad frame
};

namespace {

// What the other end hears when this one goes: its Close if it sent one.
std::string heard(const std::optional<Close>& said, const char* without) {
    if (!said) return without;
    return std::string("closed by the other end: ") + close_code_name(said->code) +
           (said->reason.empty() ? "" : ": " + said->reason);
}

} // namespace

LocalEnd::LocalEnd(std::shared_ptr<LocalLink> link, int side)
    : link_(std::move(link)), side_(side) {}

LocalEnd::~LocalEnd() {
    std::optional<Close> said;
    {
        std::lock_guard lock(link_->mutex);
        link_->wake[side_] = nullptr;
        said = link_->said[side_];
    }
    end_link("closed", heard(said, "connection lost"));
}

void LocalEnd::send(const Message& m) {
    std::vector<uint8_t> frame = encode(m);
    if (frame.empty()) return;
    if (const auto* c = std::get_if<Close>(&m)) {
        std::lock_guard lock(link_->mutex);
        if (!link_->ended) link_->said[side_] = *c;
    }
    send_frame(std::move(frame));
}

void LocalEnd::send_frame(std::vector<uint8_t> frame) {
    Wake wake;
    {
        std::lock_guard lock(link_->mutex);
        if (link_->ended) return;
        link_->waiting[1 - side_].push_back(std::move(frame));
        wake = link_->wake[1 - side_];
    }
    if (wake) wake();
}

std::optional<std::vector<uint8_t>> LocalEnd::receive_frame() {
    std::lock_guard lock(link_->mutex);
    std::deque<std::vector<uint8_t>>& q = link_->waiting[side_];
    if (q.empty()) return std::nullopt;
    std::vector<uint8_t> frame = std::move(q.front());
    q.pop_front();
    return frame;
}

std::optional<Message> LocalEnd::receive() {
    const std::optional<std::vector<uint8_t>> frame = receive_frame();
    if (!frame) return std::nullopt;
    Decoded d = decode(*frame);
    if (!d.message) {
        {
            std::lock_guard lock(link_->mutex);
            link_->waiting[side_].clear(); // nothing after a bad frame is taken
        }
        end_link(std::string("the other end sent a bad frame: ") + describe(d.refusal),
                 "connection lost", true);
        return std::nullopt;
    }
    return std::move(d.message);
}

bool LocalEnd::closed() const {
    std::lock_guard lock(link_->mutex);
    return link_->ended;
}

std::string LocalEnd::close_reason() const {
    std::lock_guard lock(link_->mutex);
    return link_->reason[side_];
}

bool LocalEnd::broke_rules() const {
    std::lock_guard lock(link_->mutex);
    return link_->broke_rules[side_];
}

void LocalEnd::close() {
    send(Close{CloseCode::bye, {}});
    hang_up();
}

void LocalEnd::hang_up() {
    std::optional<Close> said;
    {
        std::lock_guard lock(link_->mutex);
        said = link_->said[side_];
    }
    end_link("closed", heard(said, "closed by the other end"));
}

void LocalEnd::set_wake(Wake wake) {
    std::lock_guard lock(link_->mutex);
    link_->wake[side_] = std::move(wake);
}

void LocalEnd::end_link(const std::string& here, const std::string& there, bool broke_rules) {
    Wake wake_here, wake_there;
    {
        std::lock_guard lock(link_->mutex);
        if (link_->ended) return;
        link_->ended = true;
        link_->broke_rules[side_] = broke_rules;
        link_->reason[side_] = here;
        link_->reason[1 - side_] = there;
        wake_here = link_->wake[side_];
        wake_there = link_->wake[1 - side_];
    }
    if (wake_there) wake_there();
    if (wake_here) wake_here();
}

LocalPair make_local_pair(Wake client_wake, Wake server_wake) {
    auto link = std::make_shared<LocalLink>();
    link->wake[0] = std::move(client_wake);
    link->wake[1] = std::move(server_wake);
    return {std::make_unique<LocalEnd>(link, 0), std::make_unique<LocalEnd>(link, 1)};
}

} // namespace net
