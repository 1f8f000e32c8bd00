// The bridge in a real web engine: pages on the local origin and elsewhere, frames, a page that
// lies about its address, and the drag-region script.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include <map>
#include <string>

#include "platform/gtk/bridge.hpp"
#include "src/context/permissions/authority.hpp"

namespace veltrane::platform::gtk {
namespace {

// Each page collects its answers and then shows them in its title, prefixed "done:".
constexpr std::string_view collector = R"js(
  var results = [];
  function ask(label, command, args) {
    return window.__VELTRANE__.invoke(command, args).then(
      function (value) { results.push([label, 'resolved', value]); },
      function (error) { results.push([label, 'rejected', error]); });
  }
  function finish() { document.title = 'done:' + JSON.stringify(results); }
)js";

// The page that the local origin serves for every path.
std::string local_page;

void serve_local_page(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(
        g_strdup(local_page.c_str()), static_cast<gssize>(local_page.size()), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(local_page.size()),
                                     "text/html");
    g_object_unref(stream);
}

class GtkBridge : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "veltrane",
                                               serve_local_page, nullptr, nullptr);
    }

    void SetUp() override {
        window_ = gtk_offscreen_window_new();
        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        gtk_widget_show_all(window_);
        install_page_bridge(
            view_,
            BridgeEndpoint{
                .gate = &gate_,
                .command_handler = [](std::string_view command, const nlohmann::json& args)
                    -> std::expected<nlohmann::json, Error> {
                    if (command == "echo") {
                        return args;
                    }
                    return std::unexpected(Error{"command " + std::string(command) + " not found"});
                },
                .invoke_key = "test-key",
                .window_label = "main",
                .webview_label = "main",
            },
            "brownfield");
    }
    void TearDown() override { gtk_widget_destroy(window_); }

    // Loads the page at `address` and returns what it reported.
    nlohmann::json run_page(const std::string& body_script, const char* address) {
        const std::string html = "<!DOCTYPE html><html><head><script>" + std::string(collector) +
                                 "</script></head><body><div id='bar' data-veltrane-drag-region>"
                                 "bar</div><script>" +
                                 body_script + "</script></body></html>";
        if (g_str_has_prefix(address, "veltrane:")) {
            local_page = html;
            webkit_web_view_load_uri(view_, address);
        } else {
            webkit_web_view_load_html(view_, html.c_str(), address);
        }
        const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
        while (g_get_monotonic_time() < deadline) {
            g_main_context_iteration(nullptr, FALSE);
            const char* title = webkit_web_view_get_title(view_);
            if (title && g_str_has_prefix(title, "done:")) {
                return nlohmann::json::parse(title + 5);
            }
            g_usleep(1000);
        }
        ADD_FAILURE() << "the page at " << address << " reported nothing";
        return nullptr;
    }

    static nlohmann::json refused(const char* label, const std::string& command) {
        return {label, "rejected", "Command " + command + " not allowed by ACL"};
    }

    const PermissionAuthority authority_ = build_permission_authority();
    const CommandGate gate_{authority_};
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
};

TEST_F(GtkBridge, RemotePagesAreRefusedEverything) {
    const auto results = run_page(R"js(
      results.push(['pattern', window.__VELTRANE__.pattern]);
      Promise.all([
        ask('open_url', 'plugin:opener|open_url', {url: 'https://example.com/'}),
        ask('echo', 'echo', {n: 1}),
      ]).then(finish);
    )js",
                                  "http://127.0.0.1:47811/dashboard");
    EXPECT_EQ(results, (nlohmann::json{{"pattern", "brownfield"},
                                       refused("open_url", "plugin:opener|open_url"),
                                       refused("echo", "echo")}));
}

TEST_F(GtkBridge, LocalPagesReachTheApplicationButTheirFramesDoNot) {
    const auto results = run_page(R"js(
      var frame = document.createElement('iframe');
      // The frame's own script, written so that it does not end this one.
      frame.srcdoc = '<script>window.__VELTRANE__.invoke("echo", {}).then(' +
                     'function () { parent.postMessage("resolved", "*"); },' +
                     'function (e) { parent.postMessage(e, "*"); });</scr' + 'ipt>';
      var fromFrame = new Promise(function (resolve) {
        addEventListener('message', function (event) { results.push(['frame', event.data]); resolve(); });
      });
      document.body.appendChild(frame);
      Promise.all([
        ask('echo', 'echo', {n: 1}),
        ask('greet', 'greet', {}),
        ask('drag', 'plugin:window|start_dragging', {}),
        fromFrame,
      ]).then(finish);
    )js",
                                  "veltrane://localhost/index.html");
    EXPECT_EQ(results, (nlohmann::json{{"echo", "resolved", {{"n", 1}}},
                                       {"greet", "rejected", "command greet not found"},
                                       refused("drag", "plugin:window|start_dragging"),
                                       {"frame", "Command echo not allowed by ACL"}}));
}

TEST_F(GtkBridge, APageCannotPassForTheLocalOrigin) {
    // The page sends a request of its own naming the local origin; the relay answers it with
    // the page's real address.
    const auto results = run_page(R"js(
      document.addEventListener('veltrane-bridge:answer', function (event) {
        var answer = JSON.parse(event.detail);
        if (answer.id === 1000) { results.push(['forged', answer.ok, answer.error]); finish(); }
      });
      document.dispatchEvent(new CustomEvent('veltrane-bridge:request', {detail: JSON.stringify(
        {id: 1000, command: 'echo', args: {}, url: 'veltrane://localhost/', key: 'test-key'})}));
    )js",
                                  "http://127.0.0.1:47811/dashboard");
    EXPECT_EQ(results, (nlohmann::json{{"forged", false, "Command echo not allowed by ACL"}}));
}

TEST_F(GtkBridge, EveryRequestIsAnsweredHoweverLargeOrDeep) {
    const auto results = run_page(R"js(
      var limit = 1048576;
      function deep(levels) { return JSON.parse('['.repeat(levels) + ']'.repeat(levels)); }
      // A request that the page writes itself, answered by its id.
      function send(id, detail) {
        var answered = new Promise(function (resolve) {
          document.addEventListener('veltrane-bridge:answer', function (event) {
            var answer = JSON.parse(event.detail);
            if (answer.id === id) { results.push(['sent ' + id, 'rejected', answer.error]); resolve(); }
          });
        });
        document.dispatchEvent(new CustomEvent('veltrane-bridge:request', {detail: detail}));
        return answered;
      }
      Promise.all([
        ask('at the limit', 'plugin:opener|open_url', {url: 'x'.repeat(limit - 200)}),
        ask('just over', 'plugin:opener|open_url', {url: 'x'.repeat(limit)}),
        ask('10 MB', 'echo', {a: 'x'.repeat(10 * 1000 * 1000)}),
        ask('deep', 'echo', deep(2000)),
        send(1000, '{"id":1000,"command":'),
        send(1001, '{"id":1001,"command":"echo","args":' + '['.repeat(100000) + ']'.repeat(100000) + '}'),
      ]).then(function () {
        // The frame's address counts too: one made longer than the limit is refused.
        history.replaceState(null, '', '#' + 'x'.repeat(limit));
        return ask('long address', 'echo', {});
      }).then(finish);
    )js",
                                  "http://127.0.0.1:47811/dashboard");
    const nlohmann::json too_large = "bridge request larger than 1048576 bytes";
    std::map<std::string, nlohmann::json> answers;
    for (const auto& result : results) {
        answers[result[0].get<std::string>()] = result;
    }
    EXPECT_EQ(answers, (std::map<std::string, nlohmann::json>{
                           {"at the limit", refused("at the limit", "plugin:opener|open_url")},
                           {"just over", {"just over", "rejected", too_large}},
                           {"10 MB", {"10 MB", "rejected", too_large}},
                           {"deep", refused("deep", "echo")},
                           {"sent 1000", {"sent 1000", "rejected", "invalid bridge request"}},
                           {"sent 1001", {"sent 1001", "rejected", "invalid bridge request"}},
                           {"long address", {"long address", "rejected", too_large}},
                       }));
}

TEST_F(GtkBridge, TheDragRegionAsksForDraggingAndMaximising) {
    const auto results = run_page(R"js(
      var bridge = window.__VELTRANE__;
      var invoke = bridge.invoke;
      var asked = [];
      bridge.invoke = function (command, args) {
        var answer = invoke(command, args);
        asked.push(answer.then(function () { results.push([command, 'resolved']); },
                               function (error) { results.push([command, error]); }));
        return answer;
      };
      var bar = document.getElementById('bar');
      function press(detail, button) {
        bar.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, detail: detail, button: button}));
      }
      press(1, 0);
      press(2, 0);
      press(1, 2);  // the secondary button asks for nothing
      document.body.dispatchEvent(new MouseEvent('mousedown', {bubbles: true, detail: 1}));
      setTimeout(function () { Promise.all(asked).then(finish); }, 200);
    )js",
                                  "http://127.0.0.1:47811/dashboard");
    EXPECT_EQ(results,
              nlohmann::json::array(
                  {{"plugin:window|start_dragging",
                    "Command plugin:window|start_dragging not allowed by ACL"},
                   {"plugin:window|internal_toggle_maximize",
                    "Command plugin:window|internal_toggle_maximize not allowed by ACL"}}));
}

}  // namespace
}  // namespace veltrane::platform::gtk
