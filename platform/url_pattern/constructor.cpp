#include "platform/url_pattern/constructor.hpp"

namespace veltrane::platform::url_pattern {

namespace {

using Component = UrlPattern::Component;

// The parser's states; each but Init, Authority and Done reads the component of its name.
enum class State {
    Init,
    Protocol,
    Authority,
    Username,
    Password,
    Hostname,
    Port,
    Pathname,
    Search,
    Hash,
    Done
};

constexpr std::optional<Component> component_of(State state) {
    switch (state) {
        case State::Protocol:
            return Component::Protocol;
        case State::Username:
            return Component::Username;
        case State::Password:
            return Component::Password;
        case State::Hostname:
            return Component::Hostname;
        case State::Port:
            return Component::Port;
        case State::Pathname:
            return Component::Pathname;
        case State::Search:
            return Component::Search;
        case State::Hash:
            return Component::Hash;
        default:
            return std::nullopt;
    }
}

bool is_one_of(State state, std::initializer_list<State> states) {
    for (State s : states) {
        if (state == s) {
            return true;
        }
    }
    return false;
}

class ConstructorParser {
  public:
    ConstructorParser(std::string_view input, const std::vector<Token>& tokens,
                      const SpecialProtocolCheck& protocol_is_special)
        : input_(input), tokens_(tokens), protocol_is_special_(protocol_is_special) {}

    std::expected<ComponentStrings, std::string> run();

  private:
    const Token& safe_token(std::size_t index) const {
        return index < tokens_.size() ? tokens_[index] : tokens_.back();
    }
    bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
        const Token& token = safe_token(index);
        return token.value == value &&
               (token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
                token.type == TokenType::InvalidChar);
    }
    bool here(std::string_view value) const { return is_non_special_pattern_char(index_, value); }
    bool is_search_prefix() const;
    bool next_is_authority_slashes() const {
        return is_non_special_pattern_char(index_ + 1, "/") &&
               is_non_special_pattern_char(index_ + 2, "/");
    }
    std::string make_component_string() const {
        const std::size_t start = safe_token(component_start_).index;
        return std::string(input_.substr(start, tokens_[index_].index - start));
    }
    void rewind() {
        index_ = component_start_;
        increment_ = 0;
    }
    void rewind_and_set_state(State state) {
        rewind();
        state_ = state;
    }
    void change_state(State next, std::size_t skip);
    // After the host: a "/" starts the pathname (while it may still start), a "?" the search
    // and a "#" the hash.
    void move_on_at_delimiter(bool pathname_may_start) {
        if (pathname_may_start && here("/")) {
            change_state(State::Pathname, 0);
        } else if (is_search_prefix()) {
            change_state(State::Search, 1);
        } else if (here("#")) {
            change_state(State::Hash, 1);
        }
    }
    std::expected<void, std::string> step();

    std::string_view input_;
    const std::vector<Token>& tokens_;
    const SpecialProtocolCheck& protocol_is_special_;
    ComponentStrings result_;
    std::size_t component_start_ = 0;
    std::size_t index_ = 0;
    std::size_t increment_ = 1;
    int ipv6_bracket_depth_ = 0;
    bool special_ = false;
    State state_ = State::Init;
};

// A "?" is a modifier right after a wildcard, and otherwise where the search begins.
bool ConstructorParser::is_search_prefix() const {
    if (here("?")) {
        return true;
    }
    if (tokens_[index_].value != "?") {
        return false;
    }
    return index_ == 0 || safe_token(index_ - 1).type != TokenType::Asterisk;
}

void ConstructorParser::change_state(State next, std::size_t skip) {
    if (auto component = component_of(state_)) {
        result_[*component] = make_component_string();
    }
    if (state_ != State::Init && next != State::Done) {
        // Components that the string skips over on its way to a later one are empty, with
        // the pathname of a special scheme being "/".
        auto& hostname = result_[Component::Hostname];
        auto& pathname = result_[Component::Pathname];
        auto& search = result_[Component::Search];
        if (is_one_of(state_,
                      {State::Protocol, State::Authority, State::Username, State::Password}) &&
            is_one_of(next, {State::Port, State::Pathname, State::Search, State::Hash}) &&
            !hostname) {
            hostname = "";
        }
        if (is_one_of(state_, {State::Protocol, State::Authority, State::Username, State::Password,
                               State::Hostname, State::Port}) &&
            is_one_of(next, {State::Search, State::Hash}) && !pathname) {
            pathname = special_ ? "/" : "";
        }
        if (is_one_of(state_, {State::Protocol, State::Authority, State::Username, State::Password,
                               State::Hostname, State::Port, State::Pathname}) &&
            next == State::Hash && !search) {
            search = "";
        }
    }
    state_ = next;
    index_ += skip;
    component_start_ = index_;
    increment_ = 0;
}

std::expected<void, std::string> ConstructorParser::step() {
    switch (state_) {
        case State::Init:
            if (here(":")) {
                rewind_and_set_state(State::Protocol);
            }
            break;
        case State::Protocol:
            if (here(":")) {
                auto special = protocol_is_special_(make_component_string());
                if (!special) {
                    return std::unexpected(special.error());
                }
                special_ = *special;
                if (next_is_authority_slashes()) {
                    change_state(State::Authority, 3);
                } else {
                    change_state(special_ ? State::Authority : State::Pathname, 1);
                }
            }
            break;
        case State::Authority:
            if (here("@")) {
                rewind_and_set_state(State::Username);
            } else if (here("/") || is_search_prefix() || here("#")) {
                rewind_and_set_state(State::Hostname);
            }
            break;
        case State::Username:
            if (here(":")) {
                change_state(State::Password, 1);
            } else if (here("@")) {
                change_state(State::Hostname, 1);
            }
            break;
        case State::Password:
            if (here("@")) {
                change_state(State::Hostname, 1);
            }
            break;
        case State::Hostname:
            if (here("[")) {
                ++ipv6_bracket_depth_;
            } else if (here("]")) {
                --ipv6_bracket_depth_;
            } else if (here(":") && ipv6_bracket_depth_ == 0) {
                change_state(State::Port, 1);
            } else {
                move_on_at_delimiter(true);
            }
            break;
        case State::Port:
            move_on_at_delimiter(true);
            break;
        case State::Pathname:
            move_on_at_delimiter(false);
            break;
        case State::Search:
            if (here("#")) {
                change_state(State::Hash, 1);
            }
            break;
        case State::Hash:
        case State::Done:
            break;
    }
    return {};
}

std::expected<ComponentStrings, std::string> ConstructorParser::run() {
    while (index_ < tokens_.size()) {
        increment_ = 1;
        if (tokens_[index_].type == TokenType::End) {
            if (state_ == State::Init) {
                // No protocol: a relative pattern, which starts with its search, its hash or
                // its pathname.
                rewind();
                if (here("#")) {
                    change_state(State::Hash, 1);
                } else if (is_search_prefix()) {
                    change_state(State::Search, 1);
                } else {
                    change_state(State::Pathname, 0);
                }
                index_ += increment_;
                continue;
            }
            if (state_ == State::Authority) {
                // No "@": the authority is all host.
                rewind_and_set_state(State::Hostname);
                index_ += increment_;
                continue;
            }
            change_state(State::Done, 0);
            break;
        }
        if (auto stepped = step(); !stepped) {
            return std::unexpected(stepped.error());
        }
        index_ += increment_;
    }
    // A host without a port means the default port, not any port.
    if (result_[Component::Hostname] && !result_[Component::Port]) {
        result_[Component::Port] = "";
    }
    return result_;
}

}  // namespace

std::expected<ComponentStrings, std::string> parse_constructor_string(
    std::string_view input, const std::vector<Token>& tokens,
    const SpecialProtocolCheck& protocol_is_special) {
    return ConstructorParser(input, tokens, protocol_is_special).run();
}

}  // namespace veltrane::platform::url_pattern
