#pragma once

// The basic URL parser of the URL Standard, writing the serialisation as it goes.

#include <expected>
#include <string_view>

#include "platform/url/url.hpp"

namespace veltrane::url::detail {

class Parser {
  public:
    static std::expected<Url, ParseError> parse(std::string_view input, const Url* base);

  private:
    Parser(std::string_view input, const Url* base);
    std::expected<void, ParseError> run();

    // The steps that several states share.
    void end_scheme();
    void copy_base_scheme();
    void copy_base_authority();
    void copy_base_query();
    void set_empty_host();
    void begin_path() { url_.path_start_ = size(); }
    void begin_segment();
    // Closes the path segment that ends at the delimiter c (-1 for the end of input).
    void end_segment(int c);
    void shorten_path();
    void append_path_segment();
    void append_opaque_path();
    void start_query();
    void start_fragment();
    std::expected<void, ParseError> parse_authority();
    std::expected<void, ParseError> parse_host_and_port();
    std::expected<bool, ParseError> parse_file_host();
    void finish();

    bool special() const;
    bool is_file() const;
    bool starts_with_windows_drive_letter(std::size_t at) const;
    std::size_t size() const { return out_.size(); }

    std::string_view in_;
    const Url* base_;
    Url url_;
    std::string& out_;
    std::size_t p_ = 0;
    std::size_t segment_start_ = 0;
    std::size_t authority_end_ = 0;
};

}  // namespace veltrane::url::detail
