#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/bridge_budget.hpp"

namespace veltrane::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t budget = bridge_in_flight_budget;

enum class Action { reserve, release, release_all };

// One step of a scenario: reserve `amount` bytes, release the ticket of the scenario's
// reservation number `amount` (counting from 0, refused ones included), or release all; at
// `at` after the scenario's start. `granted` is what a reservation expects; `in_flight` is
// what the budget holds after the step.
struct Step {
    Action action;
    std::size_t amount;
    std::chrono::milliseconds at;
    bool granted;
    std::size_t in_flight;
};

struct Scenario {
    std::string name;
    std::vector<Step> steps;
};

TEST(BridgeBudget, HoldsWhatIsInFlightWithinTheBudgetAndGivesItBack) {
    constexpr auto reserve = Action::reserve;
    constexpr auto release = Action::release;
    constexpr auto release_all = Action::release_all;
    constexpr auto lifetime = std::chrono::milliseconds(bridge_ticket_lifetime);
    const Scenario scenarios[] = {
        {"fills the budget to the byte",
         {{reserve, budget - 1, 0ms, true, budget - 1},
          {reserve, 1, 0ms, true, budget},
          {reserve, 1, 0ms, false, budget}}},
        {"a refused reservation takes no room",
         {{reserve, budget + 1, 0ms, false, 0}, {reserve, budget, 0ms, true, budget}}},
        {"a size that would wrap around is refused",
         {{reserve, budget / 2, 0ms, true, budget / 2},
          {reserve, std::numeric_limits<std::size_t>::max(), 0ms, false, budget / 2},
          {reserve, budget / 2, 0ms, true, budget}}},
        {"a ticket gives back its own room, once",
         {{reserve, budget / 2, 0ms, true, budget / 2},
          {reserve, budget / 4, 0ms, true, 3 * budget / 4},
          {release, 1, 0ms, false, budget / 2},
          {release, 1, 0ms, false, budget / 2},
          {reserve, budget / 2, 0ms, true, budget},
          {reserve, 1, 0ms, false, budget}}},
        {"a page gone gives back every ticket, and none again",
         {{reserve, budget / 2, 0ms, true, budget / 2},
          {reserve, budget / 2, 0ms, true, budget},
          {release_all, 0, 0ms, false, 0},
          {release, 1, 0ms, false, 0},
          {reserve, budget, 0ms, true, budget}}},
        {"a ticket lapses at its lifetime, not before",
         {{reserve, budget, 0ms, true, budget},
          {reserve, 1, lifetime - 1ms, false, budget},
          {reserve, 1, lifetime, true, 1}}},
        {"only the tickets past their lifetime lapse, and a lapsed one gives nothing back",
         {{reserve, budget / 2, 0ms, true, budget / 2},
          {reserve, budget / 2, lifetime / 2, true, budget},
          {reserve, budget / 2, lifetime, true, budget},
          {release, 0, lifetime, false, budget},
          {release, 1, lifetime, false, budget / 2}}},
    };
    const auto start = BridgeBudget::Clock::now();
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        BridgeBudget room;
        std::vector<std::optional<std::uint64_t>> tickets;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = scenario.steps[i];
            switch (step.action) {
                case Action::reserve:
                    tickets.push_back(room.reserve(step.amount, start + step.at));
                    EXPECT_EQ(tickets.back().has_value(), step.granted);
                    break;
                case Action::release:
                    if (const auto ticket = tickets.at(step.amount)) {
                        room.release(*ticket);
                    }
                    break;
                case Action::release_all:
                    room.release_all();
                    break;
            }
            EXPECT_EQ(room.in_flight(), step.in_flight);
        }
    }
}

}  // namespace
}  // namespace veltrane::platform
