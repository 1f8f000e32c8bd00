#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/url/url.hpp"
#include "src/navigation.hpp"

namespace veltrane {

// Found by argument-dependent lookup, so it cannot sit in the unnamed namespace.
void PrintTo(TargetDecision decision, std::ostream* out) {
    switch (decision) {
        case TargetDecision::Stay:
            *out << "Stay";
            return;
        case TargetDecision::OpenExternally:
            *out << "OpenExternally";
            return;
        case TargetDecision::Block:
            *out << "Block";
            return;
    }
}

namespace {

constexpr std::string_view product_host = "app.veltrane.cloud";

struct Case {
    std::string_view address;
    std::string_view app_host;
    TargetDecision expected;
};

void expect_decisions(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        auto url = url::Url::parse(c.address);
        ASSERT_TRUE(url.has_value()) << c.address;
        EXPECT_EQ(classify_target(*url, c.app_host), c.expected)
            << c.address << " with app_host \"" << c.app_host << "\"";
    }
}

constexpr auto Stay = TargetDecision::Stay;
constexpr auto OpenExternally = TargetDecision::OpenExternally;
constexpr auto Block = TargetDecision::Block;

TEST(ClassifyTarget, DecisionNumbersAreFixed) {
    EXPECT_EQ(static_cast<int>(Stay), 0);
    EXPECT_EQ(static_cast<int>(OpenExternally), 1);
    EXPECT_EQ(static_cast<int>(Block), 2);
}

TEST(ClassifyTarget, SchemeDecidesFirst) {
    expect_decisions({
        {"about:blank", product_host, Stay},
        {"blob:https://attacker.example/0b7e-4c1d", product_host, Stay},
        {"data:text/html,<script>alert(1)</script>", product_host, Stay},
        {"mailto:billing@veltrane.cloud", product_host, OpenExternally},
        {"tel:+4930123456", product_host, OpenExternally},
        {"HTTPS://app.veltrane.cloud/dashboard", product_host, Stay},
        {"MAILTO:billing@veltrane.cloud", product_host, OpenExternally},
        {"Tel:+4930123456", product_host, OpenExternally},
        {"file:///etc/passwd", product_host, Block},
        {"ftp://app.veltrane.cloud/export.csv", product_host, Block},
        {"ws://app.veltrane.cloud/socket", product_host, Block},
        {"wss://app.veltrane.cloud/socket", product_host, Block},
        {"sms:+4930123456", product_host, Block},
        {"javascript:alert(1)", product_host, Block},
        {"veltrane://localhost/index.html", product_host, Block},
        {"httpx://app.veltrane.cloud/", product_host, Block},
    });
}

TEST(ClassifyTarget, WebAddressWithoutHostIsBlocked) {
    // The parser never yields one; the policy still refuses it.
    EXPECT_EQ(classify_target_parts("https", std::nullopt, "/", product_host), Block);
    EXPECT_EQ(classify_target_parts("http", std::nullopt, "/", ""), Block);
}

TEST(ClassifyTarget, OwnHost) {
    expect_decisions({
        {"https://app.veltrane.cloud/", product_host, Stay},
        {"https://ann:s3cret@app.veltrane.cloud:8443/invoices?page=2#top", product_host, Stay},
        {"http://app.veltrane.cloud/", product_host, Stay},
        {"https://APP.Veltrane.CLOUD/dashboard", product_host, Stay},
        {"https://app.veltrane.cloud/", "APP.VELTRANE.CLOUD", Stay},
        {"https://eu.app.veltrane.cloud/", product_host, OpenExternally},
        {"https://app.veltrane.cloud./", product_host, OpenExternally},
        {"https://app.veltrane.cloud./", "app.veltrane.cloud.", Stay},
        {"https://app.veltrane.cloud/", "app.veltrane.cloud.", OpenExternally},
        {"https://veltrane.cloud/", product_host, OpenExternally},
        {"https://app.veltrane.cloud.attacker.example/", product_host, OpenExternally},
        {"https://xapp.veltrane.cloud/", product_host, OpenExternally},
        {"https://bücher.example/", "xn--bcher-kva.example", Stay},
        {"http://127.0.0.1:47811/dashboard", "127.0.0.1", Stay},
        {"http://2130706433/", "127.0.0.1", Stay},
        {"http://127.0.0.2:47812/", "127.0.0.1", OpenExternally},
        {"http://[::1]:47811/", "[::1]", Stay},
        {"http://[0:0:0:0:0:0:0:1]/", "[::1]", Stay},
        {"http://[::2]/", "[::1]", OpenExternally},
    });
}

TEST(ClassifyTarget, EmptyAppHostKeepsOnlyListedPages) {
    expect_decisions({
        {"https://app.veltrane.cloud/", "", OpenExternally},
        {"http://localhost/", "", OpenExternally},
        {"https://checkout.paddle.com/pay", "", Stay},
        {"https://login.live.com/", "", Stay},
        {"about:blank", "", Stay},
    });
}

TEST(ClassifyTarget, PaymentProvider) {
    expect_decisions({
        {"https://paddle.com/", product_host, Stay},
        {"https://paddle.com/anything/at/all?x=customer-portal", product_host, Stay},
        {"https://checkout.paddle.com/checkout/custom/abc", product_host, Stay},
        {"https://sandbox-checkout.eu.paddle.com/", product_host, Stay},
        {"https://customer-portal.paddle.com/", product_host, OpenExternally},
        {"https://sandbox-customer-portal.paddle.com/subscriptions", product_host, OpenExternally},
        {"https://CUSTOMER-PORTAL.Paddle.com/", product_host, OpenExternally},
        {"https://eu.customer-portals.paddle.com/", product_host, OpenExternally},
        {"https://customer-portal.example/", product_host, OpenExternally},
        {"https://notpaddle.com/", product_host, OpenExternally},
        {"https://paddle.com./", product_host, OpenExternally},
        {"https://paddle.com.attacker.example/", product_host, OpenExternally},
    });
}

TEST(ClassifyTarget, DesignService) {
    expect_decisions({
        {"https://canva.com/api/oauth/authorize?client_id=1&state=x", product_host, Stay},
        {"https://www.canva.com/api/oauth/authorize", product_host, Stay},
        {"https://canva.com/api/oauth/", product_host, Stay},
        {"https://www.canva.com/api/oauth/", product_host, Stay},
        {"https://canva.com/api/oauth", product_host, OpenExternally},
        {"https://www.canva.com/api/oauth", product_host, OpenExternally},
        {"https://canva.com/API/oauth/x", product_host, OpenExternally},
        {"https://www.canva.com/api%2Foauth/x", product_host, OpenExternally},
        {"https://www.canva.com/?next=/api/oauth/x", product_host, OpenExternally},
        {"https://www.canva.com/#/api/oauth/x", product_host, OpenExternally},
        {"https://static.canva.com/api/oauth/x", product_host, OpenExternally},
        {"https://canva.com./api/oauth/x", product_host, OpenExternally},
        {"https://www.canva.com/design/123", product_host, OpenExternally},
    });
}

TEST(ClassifyTarget, MicrosoftSignIn) {
    expect_decisions({
        {"https://login.live.com/", product_host, Stay},
        {"https://login.live.com/oauth20_authorize.srf?client_id=1", product_host, Stay},
        {"https://login.microsoftonline.com/common/oauth2/v2.0/authorize", product_host, Stay},
        {"http://LOGIN.MicrosoftOnline.com/", product_host, Stay},
        {"https://eu.login.live.com/", product_host, OpenExternally},
        {"https://x.login.microsoftonline.com/", product_host, OpenExternally},
        {"https://live.com/", product_host, OpenExternally},
        {"https://login.live.com./", product_host, OpenExternally},
    });
}

TEST(ClassifyTarget, SocialNetwork) {
    expect_decisions({
        {"https://m.facebook.com/x/dialog/oauth", product_host, Stay},
        {"https://www.facebook.com/v19.0/dialog/oauth?client_id=1", product_host, Stay},
        {"https://facebook.com/dialog/oauth", product_host, Stay},
        {"https://facebook.com/login", product_host, Stay},
        {"https://facebook.com/login.php?next=x", product_host, Stay},
        {"https://facebook.com/loginx", product_host, Stay},
        {"https://www.facebook.com/login/device-based/", product_host, Stay},
        {"https://facebook.com/Login", product_host, OpenExternally},
        {"https://facebook.com/x/login", product_host, OpenExternally},
        {"https://facebook.com/?next=/dialog/oauth", product_host, OpenExternally},
        {"https://facebook.com/#/login", product_host, OpenExternally},
        {"https://facebook.com/dialog/OAuth", product_host, OpenExternally},
        {"https://www.facebook.com/veltrane", product_host, OpenExternally},
        {"https://notfacebook.com/login", product_host, OpenExternally},
        {"https://facebook.com./login", product_host, OpenExternally},
    });
}

TEST(ClassifyTarget, OtherWebHostsGoOut) {
    expect_decisions({
        {"https://example.com/", product_host, OpenExternally},
        {"http://example.com:8080/a?b#c", product_host, OpenExternally},
        {"https://localhost/", product_host, OpenExternally},
    });
}

TEST(ClassifyTarget, OwnHostWinsOverOutsideServiceRules) {
    expect_decisions({
        {"https://customer-portal.paddle.com/", "customer-portal.paddle.com", Stay},
        {"https://www.canva.com/design/123", "www.canva.com", Stay},
        {"https://facebook.com/veltrane", "facebook.com", Stay},
        {"https://eu.login.live.com/", "eu.login.live.com", Stay},
    });
}

TEST(HostMatchesDomain, DomainItselfOrDotSeparatedSubdomain) {
    struct DomainCase {
        std::string_view host;
        std::string_view domain;
        bool expected;
    };
    const DomainCase cases[] = {
        {"paddle.com", "paddle.com", true},
        {"a.paddle.com", "paddle.com", true},
        {"a.b.paddle.com", "paddle.com", true},
        {".paddle.com", "paddle.com", true},
        {"notpaddle.com", "paddle.com", false},
        {"paddle.com.", "paddle.com", false},
        {"paddle.co", "paddle.com", false},
        {"com", "paddle.com", false},
        {"", "paddle.com", false},
        {"PADDLE.COM", "paddle.com", false},
        {"a.PADDLE.com", "paddle.com", false},
        {"paddle.com.example", "paddle.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host_matches_domain(c.host, c.domain), c.expected)
            << c.host << " in " << c.domain;
    }
}

}  // namespace
}  // namespace veltrane
