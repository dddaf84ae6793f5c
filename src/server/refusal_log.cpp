// Refusals written within a budget per address and period, the rest summed up.
#include "server/refusal_log.h"

namespace server {

namespace {
const std::string others_name = "other addresses";
}

// Tells the held count only when there is one, and leaves resetting or erasing the period to the
// caller.
void RefusalLog::close(const std::string& address, const Period& p) {
    if (p.held > 0)
        log_(std::to_string(p.held) + " more refusals from " + address + " in the last minute");
}

void RefusalLog::write(const std::string& address, const std::string& line, double now_s) {
    auto it = by_address_.find(address);
    Period* p = nullptr;
    const std::string* name = &address;
    if (it != by_address_.end()) {
        p = &it->second;
    } else if (by_address_.size() < max_addresses) {
        p = &by_address_.emplace(address, Period{now_s, 0, 0}).first->second;
    } else {
        // The shared period opens at the first refusal that finds the map full, and stays open
        // until a sweep closes it.
        if (!others_open_) others_ = Period{now_s, 0, 0};
        others_open_ = true;
        p = &others_;
        name = &others_name;
    }
    // The period also rolls over here, so an address that keeps being refused gets a new budget
    // without waiting for a sweep.
    if (now_s - p->since_s >= period_s) {
        close(*name, *p);
        *p = Period{now_s, 0, 0};
    }
    if (p->written < lines_per_period) {
        ++p->written;
        log_(line);
    } else {
        // With 20 lines a period, 25 refusals write 20 and hold 5.
        ++p->held;
    }
}

void RefusalLog::sweep(double now_s) {
    for (auto it = by_address_.begin(); it != by_address_.end();) {
        if (now_s - it->second.since_s < period_s) {
            ++it;
            continue;
        }
        close(it->first, it->second);
        // erase gives the next entry, so this branch must not advance again.
        it = by_address_.erase(it);
    }
    if (others_open_ && now_s - others_.since_s >= period_s) {
        close(others_name, others_);
        others_open_ = false;
    }
}

} // namespace server
