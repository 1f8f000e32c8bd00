#include "platform/url/parser.hpp"

#include <array>
#include <cstring>
#include <string>

#include "platform/url/host.hpp"
#include "platform/url/input.hpp"
#include "platform/url/percent_encode.hpp"
#include "platform/url/scheme.hpp"

namespace veltrane::url::detail {
namespace {

enum class State {
    SchemeStart,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

constexpr int eof = -1;

bool is_alpha(int c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
bool is_scheme_code_point(char c) {
    return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
}
char lower(int c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_alpha(text[0]) && text[1] == ':';
}

bool equals_ascii_case_insensitive(std::string_view text, std::string_view lower_case) {
    if (text.size() != lower_case.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower(static_cast<unsigned char>(text[i])) != lower_case[i])
            return false;
    return true;
}

bool is_single_dot(std::string_view segment) {
    return segment == "." || equals_ascii_case_insensitive(segment, "%2e");
}

bool is_double_dot(std::string_view segment) {
    switch (segment.size()) {
        case 2:
            return segment == "..";
        case 4:
            return equals_ascii_case_insensitive(segment, ".%2e") ||
                   equals_ascii_case_insensitive(segment, "%2e.");
        case 6:
            return equals_ascii_case_insensitive(segment, "%2e%2e");
        default:
            return false;
    }
}

// Bytes that end a run of plain path text: the delimiters and what the path set encodes.
consteval EncodeSet make_path_stop(bool special) {
    EncodeSet set = path_set;
    set['/'] = set['?'] = set['#'] = true;
    if (special)
        set['\\'] = true;
    return set;
}
// The bytes that end an authority, and "@", which the authority scan notes on its way.
using AuthorityByteSet = std::array<bool, 256>;
consteval AuthorityByteSet make_authority_stop(bool special) {
    AuthorityByteSet set{};
    set['/'] = set['?'] = set['#'] = set['@'] = true;
    if (special)
        set['\\'] = true;
    return set;
}
constexpr AuthorityByteSet special_authority_stop = make_authority_stop(true);
constexpr AuthorityByteSet authority_stop = make_authority_stop(false);

constexpr EncodeSet special_path_stop = make_path_stop(true);
constexpr EncodeSet path_stop = make_path_stop(false);

}  // namespace

Parser::Parser(std::string_view input, const Url* base)
    : in_(input), base_(base), out_(url_.href_) {}

std::expected<Url, ParseError> Parser::parse(std::string_view input, const Url* base) {
    std::string storage;
    Parser parser(prepare_input(input, storage), base);
    auto result = parser.run();
    if (!result)
        return std::unexpected(result.error());
    return std::move(parser.url_);
}

bool Parser::special() const {
    return is_special(static_cast<SchemeKind>(url_.scheme_kind_));
}
bool Parser::is_file() const {
    return url_.scheme_kind_ == static_cast<std::uint8_t>(SchemeKind::File);
}

bool Parser::starts_with_windows_drive_letter(std::size_t at) const {
    if (at + 2 > in_.size() || !is_windows_drive_letter(in_.substr(at, 2)))
        return false;
    if (at + 2 == in_.size())
        return true;
    const char next = in_[at + 2];
    return next == '/' || next == '\\' || next == '?' || next == '#';
}

void Parser::end_scheme() {
    url_.scheme_kind_ = static_cast<std::uint8_t>(classify_scheme(out_));
    out_.push_back(':');
    url_.scheme_end_ = size() - 1;
    url_.username_end_ = url_.host_start_ = url_.host_end_ = url_.port_end_ = size();
}

void Parser::copy_base_scheme() {
    out_.assign(base_->href_, 0, base_->scheme_end_ + 1);
    url_.scheme_kind_ = base_->scheme_kind_;
    url_.scheme_end_ = base_->scheme_end_;
}

// The base's user name, password, host and port; the scheme before them is the same, so the
// offsets are the base's.
void Parser::copy_base_authority() {
    out_.append(base_->href_, base_->scheme_end_ + 1, base_->port_end_ - base_->scheme_end_ - 1);
    url_.username_end_ = base_->username_end_;
    url_.host_start_ = base_->host_start_;
    url_.host_end_ = base_->host_end_;
    url_.port_end_ = base_->port_end_;
    url_.port_ = base_->port_;
    url_.has_host_ = base_->has_host_;
}

void Parser::copy_base_query() {
    if (base_->query_start_ == Url::npos)
        return;
    url_.query_start_ = size();
    out_.append(base_->href_, base_->query_start_, base_->query_end() - base_->query_start_);
}

void Parser::set_empty_host() {
    out_ += "//";
    url_.username_end_ = url_.host_start_ = url_.host_end_ = url_.port_end_ = size();
    url_.has_host_ = true;
}

void Parser::begin_segment() {
    out_.push_back('/');
    segment_start_ = size();
}

void Parser::end_segment(int c) {
    const std::string_view segment = std::string_view(out_).substr(segment_start_);
    const bool slash = c == '/' || (c == '\\' && special());
    if (is_double_dot(segment)) {
        out_.resize(segment_start_ - 1);
        shorten_path();
        if (!slash)
            out_.push_back('/');
    } else if (is_single_dot(segment)) {
        out_.resize(segment_start_ - 1);
        if (!slash)
            out_.push_back('/');
    } else if (is_file() && segment_start_ - 1 == url_.path_start_ &&
               is_windows_drive_letter(segment)) {
        out_[segment_start_ + 1] = ':';
    }
}

void Parser::shorten_path() {
    const std::string_view path = std::string_view(out_).substr(url_.path_start_);
    if (is_file() && path.size() == 3 && is_normalized_windows_drive_letter(path.substr(1)))
        return;
    const auto slash = path.rfind('/');
    if (slash != std::string_view::npos)
        out_.resize(url_.path_start_ + slash);
}

void Parser::start_query() {
    url_.query_start_ = size();
    out_.push_back('?');
}

void Parser::start_fragment() {
    url_.fragment_start_ = size();
    out_.push_back('#');
}

// From the first code point after the slashes to the host: the user name and password
// before the last "@" of the authority, if any.
std::expected<void, ParseError> Parser::parse_authority() {
    out_ += "//";
    url_.has_host_ = true;
    const AuthorityByteSet& stop = special() ? special_authority_stop : authority_stop;
    std::size_t end = p_;
    std::size_t at = std::string_view::npos;
    for (; end < in_.size(); ++end) {
        const auto byte = static_cast<unsigned char>(in_[end]);
        if (stop[byte]) {
            if (byte != '@')
                break;
            at = end - p_;
        }
    }
    authority_end_ = end;
    if (at == std::string_view::npos) {
        url_.username_end_ = url_.host_start_ = size();
        return {};
    }
    if (p_ + at + 1 == end)
        return std::unexpected(ParseError::EmptyHost);
    const std::string_view userinfo = in_.substr(p_, at);
    const auto colon = userinfo.find(':');
    const std::size_t start = size();
    append_encoded(out_, userinfo.substr(0, colon), userinfo_set);
    url_.username_end_ = size();
    if (colon != std::string_view::npos) {
        out_.push_back(':');
        append_encoded(out_, userinfo.substr(colon + 1), userinfo_set);
        if (size() == url_.username_end_ + 1)
            out_.pop_back();
    }
    if (size() != start)
        out_.push_back('@');
    url_.host_start_ = size();
    p_ += at + 1;
    return {};
}

// The host state and the port state: from the host to the end of the authority.
std::expected<void, ParseError> Parser::parse_host_and_port() {
    const bool sp = special();
    // The host ends at the first ":" outside brackets, or with the authority.
    std::size_t end = p_;
    bool inside_brackets = false;
    if (p_ < authority_end_ && in_[p_] != '[') {
        // Outside an IPv6 address a bracket is a forbidden host code point, so any ":" may
        // end such a host: it fails either way.
        const void* colon = std::memchr(in_.data() + p_, ':', authority_end_ - p_);
        end = colon ? static_cast<const char*>(colon) - in_.data() : authority_end_;
    }
    for (; end < authority_end_; ++end) {
        const char c = in_[end];
        if (c == ':' && !inside_brackets)
            break;
        if (c == '[')
            inside_brackets = true;
        else if (c == ']')
            inside_brackets = false;
    }
    const std::string_view host = in_.substr(p_, end - p_);
    const bool has_port = end < authority_end_;
    if (host.empty() && (sp || has_port))
        return std::unexpected(ParseError::EmptyHost);
    auto parsed = append_host(out_, host, sp);
    if (!parsed)
        return parsed;
    url_.host_end_ = url_.port_end_ = size();
    p_ = end;
    if (!has_port)
        return {};

    ++p_;
    std::uint32_t port = 0;
    std::size_t digits = 0;
    for (; p_ < in_.size() && is_digit(in_[p_]); ++p_, ++digits) {
        port = port * 10 + static_cast<std::uint32_t>(in_[p_] - '0');
        if (port > 65535)
            return std::unexpected(ParseError::InvalidPort);
    }
    if (p_ != authority_end_)
        return std::unexpected(ParseError::InvalidPort);
    if (digits == 0 ||
        static_cast<int>(port) == default_port(static_cast<SchemeKind>(url_.scheme_kind_)))
        return {};
    out_.push_back(':');
    out_ += std::to_string(port);
    url_.port_end_ = size();
    url_.port_ = static_cast<std::int32_t>(port);
    return {};
}

// A file URL's host. A Windows drive letter in its place leaves the host empty and starts
// the path instead (the result is then true and p_ stays on the drive letter).
std::expected<bool, ParseError> Parser::parse_file_host() {
    std::size_t end = p_;
    while (end < in_.size()) {
        const char c = in_[end];
        if (c == '/' || c == '\\' || c == '?' || c == '#')
            break;
        ++end;
    }
    const std::string_view host = in_.substr(p_, end - p_);
    set_empty_host();
    if (is_windows_drive_letter(host))
        return true;
    if (!host.empty()) {
        auto parsed = append_host(out_, host, true);
        if (!parsed)
            return std::unexpected(parsed.error());
        if (std::string_view(out_).substr(url_.host_start_) == "localhost")
            out_.resize(url_.host_start_);
        url_.host_end_ = url_.port_end_ = size();
    }
    p_ = end;
    return false;
}

// The path state's text: appends the segment from p_, percent-encoded, and leaves p_ on
// the delimiter that ends it (or at the end).
void Parser::append_path_segment() {
    const EncodeSet& stop = special() ? special_path_stop : path_stop;
    std::size_t i = p_;
    std::size_t run = i;
    for (; i < in_.size(); ++i) {
        const auto byte = static_cast<unsigned char>(in_[i]);
        if (!stop[byte])
            continue;
        // The stop set holds a backslash only where it ends a segment.
        if (byte == '/' || byte == '?' || byte == '#' || byte == '\\')
            break;
        out_.append(in_.data() + run, i - run);
        append_percent_encoded_byte(out_, byte);
        run = i + 1;
    }
    out_.append(in_.data() + run, i - run);
    p_ = i;
}

// The opaque path state's text, up to "?" or "#": a space right before either is encoded
// so that it survives a later removal of the query or fragment.
void Parser::append_opaque_path() {
    std::size_t i = p_;
    for (; i < in_.size(); ++i) {
        const char byte = in_[i];
        if (byte == '?' || byte == '#')
            break;
        if (byte == ' ' && i + 1 < in_.size() && (in_[i + 1] == '?' || in_[i + 1] == '#'))
            out_ += "%20";
        else
            append_encoded(out_, in_.substr(i, 1), c0_control_set);
    }
    p_ = i;
}

// A URL without a host whose path starts with an empty segment would read back as one with
// a host; "/." before the path keeps it a path.
void Parser::finish() {
    const std::string_view path = std::string_view(out_).substr(url_.path_start_);
    if (url_.has_host_ || url_.opaque_path_ || !path.starts_with("//"))
        return;
    out_.insert(url_.path_start_, "/.");
    url_.path_start_ += 2;
    if (url_.query_start_ != Url::npos)
        url_.query_start_ += 2;
    if (url_.fragment_start_ != Url::npos)
        url_.fragment_start_ += 2;
}

std::expected<void, ParseError> Parser::run() {
    const std::size_t n = in_.size();
    out_.reserve(n + (base_ ? base_->href_.size() : 0) + 8);
    State state = State::SchemeStart;
    // The relative and file states with a base of the same scheme: the base's authority and
    // path stay, and a "?", a "#" or the end settles the rest. False when a path follows.
    const auto continue_from_base = [&](int c) {
        copy_base_authority();
        begin_path();
        out_ += base_->path();
        if (c == '?') {
            start_query();
            state = State::Query;
        } else if (c == '#') {
            copy_base_query();
            start_fragment();
            state = State::Fragment;
        } else if (c == eof) {
            copy_base_query();
        } else {
            return false;
        }
        return true;
    };
    // Each round handles the code point at p_ (eof past the end). A state that hands the
    // same code point to the next state continues without advancing.
    for (;;) {
        const int c = p_ < n ? static_cast<unsigned char>(in_[p_]) : eof;
        switch (state) {
            case State::SchemeStart: {
                // The scheme state in one step: a scheme is read only when a ":" ends it.
                std::size_t end = 0;
                if (is_alpha(c)) {
                    end = 1;
                    while (end < n && is_scheme_code_point(in_[end]))
                        ++end;
                }
                if (end == 0 || end == n || in_[end] != ':') {
                    state = State::NoScheme;
                    continue;
                }
                out_.resize(end);
                for (std::size_t i = 0; i < end; ++i)
                    out_[i] = lower(static_cast<unsigned char>(in_[i]));
                p_ = end;
                end_scheme();
                if (is_file()) {
                    state = State::File;
                } else if (special() && base_ != nullptr && base_->scheme() == url_.scheme()) {
                    state = State::SpecialRelativeOrAuthority;
                } else if (special()) {
                    state = State::SpecialAuthoritySlashes;
                } else if (p_ + 1 < n && in_[p_ + 1] == '/') {
                    state = State::PathOrAuthority;
                    ++p_;
                } else {
                    begin_path();
                    url_.opaque_path_ = true;
                    state = State::OpaquePath;
                }
                break;
            }

            case State::NoScheme:
                if (base_ == nullptr)
                    return std::unexpected(ParseError::RelativeUrlWithoutBase);
                if (base_->opaque_path_) {
                    if (c != '#')
                        return std::unexpected(ParseError::RelativeUrlWithCannotBeABaseBase);
                    url_ = *base_;
                    out_.resize(url_.query_end());
                    url_.fragment_start_ = Url::npos;
                    start_fragment();
                    state = State::Fragment;
                    break;
                }
                copy_base_scheme();
                state = is_file() ? State::File : State::Relative;
                continue;

            case State::SpecialRelativeOrAuthority:
                if (c == '/' && p_ + 1 < n && in_[p_ + 1] == '/') {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    ++p_;
                    break;
                }
                state = State::Relative;
                continue;

            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                    break;
                }
                begin_path();
                begin_segment();
                state = State::Path;
                continue;

            case State::Relative:
                if (c == '/' || (c == '\\' && special())) {
                    state = State::RelativeSlash;
                    break;
                }
                if (continue_from_base(c))
                    break;
                shorten_path();
                begin_segment();
                state = State::Path;
                continue;

            case State::RelativeSlash:
                if (special() && (c == '/' || c == '\\')) {
                    state = State::SpecialAuthorityIgnoreSlashes;
                    break;
                }
                if (c == '/') {
                    state = State::Authority;
                    break;
                }
                copy_base_authority();
                begin_path();
                begin_segment();
                state = State::Path;
                continue;

            case State::SpecialAuthoritySlashes:
                state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && p_ + 1 < n && in_[p_ + 1] == '/') {
                    ++p_;
                    break;
                }
                continue;

            case State::SpecialAuthorityIgnoreSlashes:
                if (c == '/' || c == '\\')
                    break;
                state = State::Authority;
                continue;

            case State::Authority: {
                auto done = parse_authority();
                if (!done)
                    return done;
                state = State::Host;
                continue;
            }

            case State::Host: {
                auto done = parse_host_and_port();
                if (!done)
                    return done;
                state = State::PathStart;
                continue;
            }

            case State::File:
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                    break;
                }
                if (base_ != nullptr && base_->scheme_kind_ == url_.scheme_kind_) {
                    if (continue_from_base(c))
                        break;
                    if (starts_with_windows_drive_letter(p_))
                        out_.resize(url_.path_start_);
                    else
                        shorten_path();
                    begin_segment();
                    state = State::Path;
                    continue;
                }
                set_empty_host();
                begin_path();
                begin_segment();
                state = State::Path;
                continue;

            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                    break;
                }
                set_empty_host();
                if (base_ != nullptr && base_->scheme_kind_ == url_.scheme_kind_) {
                    out_ += base_->hostname();
                    url_.host_end_ = url_.port_end_ = size();
                    begin_path();
                    const std::string_view base_path = base_->path();
                    if (!starts_with_windows_drive_letter(p_) && base_path.size() >= 3 &&
                        is_normalized_windows_drive_letter(base_path.substr(1, 2)) &&
                        (base_path.size() == 3 || base_path[3] == '/'))
                        out_ += base_path.substr(0, 3);
                } else {
                    begin_path();
                }
                begin_segment();
                state = State::Path;
                continue;

            case State::FileHost: {
                auto drive_letter = parse_file_host();
                if (!drive_letter)
                    return std::unexpected(drive_letter.error());
                if (*drive_letter) {
                    begin_path();
                    begin_segment();
                    state = State::Path;
                    continue;
                }
                state = State::PathStart;
                continue;
            }

            case State::PathStart:
                begin_path();
                if (special()) {
                    begin_segment();
                    state = State::Path;
                    if (c == '/' || c == '\\')
                        break;
                    continue;
                }
                if (c == '?') {
                    start_query();
                    state = State::Query;
                } else if (c == '#') {
                    start_fragment();
                    state = State::Fragment;
                } else if (c != eof) {
                    begin_segment();
                    state = State::Path;
                    if (c == '/')
                        break;
                    continue;
                }
                break;

            case State::Path: {
                append_path_segment();
                const int d = p_ < n ? static_cast<unsigned char>(in_[p_]) : eof;
                end_segment(d);
                if (d == '?') {
                    start_query();
                    state = State::Query;
                } else if (d == '#') {
                    start_fragment();
                    state = State::Fragment;
                } else if (d != eof) {
                    begin_segment();
                }
                break;
            }

            case State::OpaquePath:
                append_opaque_path();
                if (p_ == n)
                    break;
                if (in_[p_] == '?') {
                    start_query();
                    state = State::Query;
                } else {
                    start_fragment();
                    state = State::Fragment;
                }
                break;

            case State::Query: {
                const auto hash = in_.find('#', p_);
                const std::size_t end = hash == std::string_view::npos ? n : hash;
                append_encoded(out_, in_.substr(p_, end - p_),
                               special() ? special_query_set : query_set);
                p_ = end;
                if (p_ < n) {
                    start_fragment();
                    state = State::Fragment;
                }
                break;
            }

            case State::Fragment:
                append_encoded(out_, in_.substr(p_), fragment_set);
                p_ = n;
                break;
        }
        if (p_ >= n)
            break;
        ++p_;
    }
    finish();
    return {};
}

}  // namespace veltrane::url::detail
