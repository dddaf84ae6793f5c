// The port's hooks into the game, held as owned handles: a handle put in a hook list or a
// hook slot takes exactly its own entry out again when it goes, whatever else was added or
// removed meanwhile, so a part of the port can neither leave a hook to a dead object behind
// nor take out another part's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace game {

class Hook {
  public:
    Hook() = default;
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;
    Hook(Hook&& o) noexcept : remove_(std::exchange(o.remove_, nullptr)) {}
    Hook& operator=(Hook&& o) noexcept {
        if (this != &o) {
            remove();
            remove_ = std::exchange(o.remove_, nullptr);
        }
        return *this;
    }
    ~Hook() { remove(); }

    // Adds `f` at the end of `list`.
    template <typename R>
    static Hook add(std::vector<std::function<R()>>& list, std::function<R()> f) {
        const uint64_t id = next_id();
        list.push_back(Tagged<R>{id, std::move(f)});
        Hook h;
        h.remove_ = [&list, id] {
            std::erase_if(list, [id](const std::function<R()>& e) { return ours(e, id); });
        };
        return h;
    }

    // Puts `f` in `slot`; it is emptied again only while it still holds `f`.
    template <typename R> static Hook set(std::function<R()>& slot, std::function<R()> f) {
        const uint64_t id = next_id();
        slot = Tagged<R>{id, std::move(f)};
        Hook h;
        h.remove_ = [&slot, id] {
            if (ours(slot, id)) slot = nullptr;
        };
        return h;
    }

    void remove() {
        if (remove_) std::exchange(remove_, nullptr)();
    }

  private:
    template <typename R> struct Tagged {
        uint64_t id;
        std::function<R()> f;
        R operator()() const { return f(); }
    };

    template <typename R> static bool ours(const std::function<R()>& e, uint64_t id) {
        const Tagged<R>* t = e.template target<Tagged<R>>();
        return t && t->id == id;
    }

    static uint64_t next_id() {
        static std::atomic<uint64_t> n{0};
        return ++n;
    }

    std::function<void()> remove_;
};

} // namespace game
