/*
 * Turns a request's host, origin, token, path kind, method and content type into one status,
 * checked in that order, so the first mismatch decides the answer. The text helpers compare views
 * without copying the request and keep no state between calls. Separately, random bytes from the
 * kernel are drawn and written out as hex text.
 */
#include "gate.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace tx390web {
namespace {

bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for a negative char, which a byte above 127
    // can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool local_authority(std::string_view authority, int port) {
    // The port is part of the match: with port 8080, "LOCALHOST:8080" passes and a bare
    // "localhost" does not.
    const std::string suffix = ":" + std::to_string(port);
    return equal_folded(authority, "127.0.0.1" + suffix) ||
           equal_folded(authority, "localhost" + suffix);
}

bool local_origin(std::string_view origin, int port) {
    constexpr std::string_view scheme = "http://";
    // The length test comes first, so a short origin such as "null" fails before anything is cut
    // off.
    return origin.size() > scheme.size() && equal_folded(origin.substr(0, scheme.size()), scheme) &&
           local_authority(origin.substr(scheme.size()), port);
}

// The media type without its parameters ("application/json; charset=utf-8").
bool is_json(std::string_view content_type) {
    // Without a ';' find gives npos, and substr then keeps the whole text.
    std::string_view type = content_type.substr(0, content_type.find(';'));
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    return equal_folded(type, "application/json");
}

}  // namespace

bool same_secret(std::string_view a, std::string_view b) {
    // The token's length is no secret; its bytes are.
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    // Differing bits pile up with no early exit; one unequal byte leaves differ nonzero.
    for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

int gate_status(const GateRequest& request, std::string_view token, int port) {
    if (!request.host || !local_authority(*request.host, port)) return 403;
    if (request.origin && !local_origin(*request.origin, port)) return 403;
    // A page's GET (the page itself, its files, its stream) cannot set a header; every other
    // request is the page's script, which sends the header and never puts the token in a URL.
    const bool get = request.method == "GET";
    // A token in the other place is ignored: a GET carrying it only in the header gets 401.
    const std::optional<std::string_view>& given = get ? request.query_token : request.header_token;
    if (!given || !same_secret(*given, token)) return 401;
    if (request.kind == PathKind::unknown) return 404;
    if (request.method != (request.kind == PathKind::route ? "POST" : "GET")) return 405;
    // Past the method check, a request that is not a GET is a POST to a route.
    if (!get && (!request.content_type || !is_json(*request.content_type))) return 415;
    return 0;
}

std::string random_token() {
    uint8_t bytes[16];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so each pass
    // continues at got.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
        got += static_cast<size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        // High half first: 0xa7 becomes "a7".
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

}  // namespace tx390web
