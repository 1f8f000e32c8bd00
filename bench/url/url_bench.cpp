// Parses the same addresses with this library and with GLib, curl and Boost.URL, reporting
// nanoseconds per address ("ns/address"). Two sets: every input of the web-platform-tests
// URL data (parsed without a base), and a list of everyday addresses (addresses.txt).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <glib.h>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/url/url.hpp"

namespace {

std::string source_path(const char* relative) {
    return std::string(VELTRANE_SOURCE_DIR) + "/" + relative;
}

std::vector<std::string> wpt_inputs() {
    std::vector<std::string> inputs;
    std::ifstream urls(source_path("tests/data/wpt/urltestdata.json"));
    for (const auto& test : nlohmann::json::parse(urls))
        if (test.is_object())
            inputs.push_back(test["input"].get<std::string>());
    std::ifstream hosts(source_path("tests/data/wpt/toascii.json"));
    for (const auto& test : nlohmann::json::parse(hosts))
        if (test.is_object())
            inputs.push_back("https://" + test["input"].get<std::string>() + "/x");
    return inputs;
}

std::vector<std::string> everyday_addresses() {
    std::vector<std::string> inputs;
    std::ifstream in(source_path("bench/url/addresses.txt"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            inputs.push_back(line);
    return inputs;
}

const std::vector<std::string>& inputs(int set) {
    static const std::vector<std::string> wpt = wpt_inputs();
    static const std::vector<std::string> everyday = everyday_addresses();
    return set == 0 ? wpt : everyday;
}

template <typename Parse>
void parse_all(benchmark::State& state, Parse parse) {
    const auto& set = inputs(static_cast<int>(state.range(0)));
    std::size_t parsed = 0;
    for (auto _ : state)
        for (const auto& input : set)
            parsed += parse(input) ? 1 : 0;
    benchmark::DoNotOptimize(parsed);
    state.SetLabel(state.range(0) == 0 ? "wpt" : "everyday");
    state.counters["ns/address"] = benchmark::Counter(
        static_cast<double>(set.size()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["parsed"] =
        static_cast<double>(parsed) / static_cast<double>(state.iterations());
}

void veltrane_url(benchmark::State& state) {
    parse_all(state, [](const std::string& input) {
        auto url = veltrane::url::Url::parse(input);
        benchmark::DoNotOptimize(url);
        return url.has_value();
    });
}

void glib_g_uri_parse(benchmark::State& state) {
    parse_all(state, [](const std::string& input) {
        GUri* uri = g_uri_parse(input.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (uri == nullptr)
            return false;
        g_uri_unref(uri);
        return true;
    });
}

void curl_url_api(benchmark::State& state) {
    parse_all(state, [](const std::string& input) {
        CURLU* url = curl_url();
        const bool ok =
            curl_url_set(url, CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
        curl_url_cleanup(url);
        return ok;
    });
}

// Boost.URL's parse_uri only checks the syntax and points into the input.
void boost_url_parse_uri(benchmark::State& state) {
    parse_all(state, [](const std::string& input) {
        auto view = boost::urls::parse_uri(input);
        benchmark::DoNotOptimize(view);
        return view.has_value();
    });
}

// An owned, normalised copy, which is what the others produce.
void boost_url_normalized(benchmark::State& state) {
    parse_all(state, [](const std::string& input) {
        auto view = boost::urls::parse_uri(input);
        if (!view)
            return false;
        boost::urls::url url(*view);
        url.normalize();
        benchmark::DoNotOptimize(url);
        return true;
    });
}

BENCHMARK(veltrane_url)->Arg(0)->Arg(1);
BENCHMARK(glib_g_uri_parse)->Arg(0)->Arg(1);
BENCHMARK(curl_url_api)->Arg(0)->Arg(1);
BENCHMARK(boost_url_parse_uri)->Arg(0)->Arg(1);
BENCHMARK(boost_url_normalized)->Arg(0)->Arg(1);

}  // namespace
