#include "platform/brotli.hpp"

#include <memory>

#include <brotli/decode.h>

namespace veltrane::platform {

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
    const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder)
        return std::nullopt;

    std::vector<std::uint8_t> out;
    out.reserve(stream.size());
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    while (true) {
        // Decode straight into the buffer's free tail, growing it when it is full.
        if (out.size() == out.capacity())
            out.reserve(out.capacity() * 2 + 256);
        const std::size_t used = out.size();
        out.resize(out.capacity());
        std::uint8_t* next_out = out.data() + used;
        std::size_t available_out = out.size() - used;
        const BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        out.resize(out.size() - available_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (available_in != 0)
                    return std::nullopt;
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ended early
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
        return std::nullopt;
    }
}

}  // namespace veltrane::platform
