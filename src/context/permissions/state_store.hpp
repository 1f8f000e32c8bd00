#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>

namespace veltrane {

// One boxed value per type, made on first use and kept for the store's life, behind the
// store's own lock. Values never move once stored, so the references handed out stay valid.
class StateStore {
  public:
    StateStore() = default;
    StateStore(StateStore&& other) noexcept {
        std::scoped_lock lock(other.lock_);
        values_ = std::move(other.values_);
    }
    StateStore& operator=(StateStore&& other) noexcept {
        if (this != &other) {
            std::scoped_lock lock(lock_, other.lock_);
            values_ = std::move(other.values_);
        }
        return *this;
    }

    // The stored value of type T, made by `make` when there is none yet. `make` runs without
    // the lock held, so it may use the store; when two threads race, the first value stays.
    // The value is made in place, so T need not be movable.
    template <class T, class Make>
    const T& get_or_insert(Make&& make) const {
        if (const T* value = get<T>()) {
            return *value;
        }
        std::shared_ptr<const void> made(new T(std::forward<Make>(make)()));
        std::scoped_lock lock(lock_);
        auto entry = values_.try_emplace(typeid(T), std::move(made)).first;
        return *static_cast<const T*>(entry->second.get());
    }

    template <class T>
    const T* get() const {
        std::scoped_lock lock(lock_);
        auto entry = values_.find(typeid(T));
        return entry == values_.end() ? nullptr : static_cast<const T*>(entry->second.get());
    }

    bool empty() const {
        std::scoped_lock lock(lock_);
        return values_.empty();
    }

  private:
    mutable std::mutex lock_;
    mutable std::map<std::type_index, std::shared_ptr<const void>> values_;
};

}  // namespace veltrane
