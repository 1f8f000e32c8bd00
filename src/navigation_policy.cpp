#include "src/navigation_policy.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace veltrane {

namespace {

// Outside services whose sign-in and payment pages must stay inside the window.
constexpr std::string_view payment_domain = "paddle.com";
constexpr std::string_view customer_portal_label = "customer-portal";
constexpr std::array<std::string_view, 2> design_hosts = {"canva.com", "www.canva.com"};
constexpr std::array<std::string_view, 2> microsoft_sign_in_hosts = {"login.live.com",
                                                                     "login.microsoftonline.com"};
constexpr std::string_view social_domain = "facebook.com";

constexpr std::string_view design_oauth_prefix = "/api/oauth/";
constexpr std::string_view social_oauth_dialog = "/dialog/oauth";
constexpr std::string_view social_login_prefix = "/login";

// The lengths are part of the policy: an edit that changes one has to change them here too.
static_assert(payment_domain.size() == 10);
static_assert(customer_portal_label.size() == 15);
static_assert(design_hosts[0].size() == 9 && design_hosts[1].size() == 13);
static_assert(microsoft_sign_in_hosts[0].size() == 14 && microsoft_sign_in_hosts[1].size() == 25);
static_assert(social_domain.size() == 12);
static_assert(design_oauth_prefix.size() == 11);
static_assert(social_oauth_dialog.size() == 13);
static_assert(social_login_prefix.size() == 6);

// Folds ASCII capitals only; every other byte, non-ASCII ones included, stays as it is.
std::string ascii_lower(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

bool is_one_of(std::string_view host, const std::array<std::string_view, 2>& hosts) {
    return std::ranges::find(hosts, host) != hosts.end();
}

TargetDecision classify_web_host(std::string_view host, std::string_view path,
                                 std::string_view app_host) {
    if (host == app_host) {
        return TargetDecision::Stay;
    }
    if (host_matches_domain(host, payment_domain)) {
        return host.contains(customer_portal_label) ? TargetDecision::OpenExternally
                                                    : TargetDecision::Stay;
    }
    if (is_one_of(host, design_hosts) && path.starts_with(design_oauth_prefix)) {
        return TargetDecision::Stay;
    }
    if (is_one_of(host, microsoft_sign_in_hosts)) {
        return TargetDecision::Stay;
    }
    if (host_matches_domain(host, social_domain)) {
        return path.contains(social_oauth_dialog) || path.starts_with(social_login_prefix)
                   ? TargetDecision::Stay
                   : TargetDecision::OpenExternally;
    }
    return TargetDecision::OpenExternally;
}

}  // namespace

TargetDecision classify_target_parts(std::string_view scheme, std::optional<std::string_view> host,
                                     std::string_view path, std::string_view app_host) {
    if (scheme == "about" || scheme == "blob" || scheme == "data") {
        return TargetDecision::Stay;
    }
    if (scheme == "mailto" || scheme == "tel") {
        return TargetDecision::OpenExternally;
    }
    if (scheme != "http" && scheme != "https") {
        return TargetDecision::Block;
    }
    if (!host) {
        return TargetDecision::Block;
    }
    return classify_web_host(ascii_lower(*host), path, ascii_lower(app_host));
}

TargetDecision classify_target(const url::Url& url, std::string_view app_host) {
    return classify_target_parts(url.scheme(), url.host_str(), url.path(), app_host);
}

bool host_matches_domain(std::string_view host, std::string_view domain) {
    if (host == domain) {
        return true;
    }
    return host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

}  // namespace veltrane
