// Who may ask the console anything: the checks every request passes before it is routed. A
// page that moves a machine must not answer another site's page (a foreign Origin), a name
// that only resolves to this machine (DNS rebinding: a foreign Host), nor anyone without the
// run's token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tx390web {

// What a path is to the gate.
enum class PathKind {
    page,   // GET: the page, an asset, the event stream (the token in the query: "t")
    route,  // POST with a JSON body (the token in the X-TX390-Token header, as for every
            // method but GET)
    unknown,
};

struct GateRequest {
    std::string_view method;
    PathKind kind = PathKind::unknown;
    std::optional<std::string_view> host, origin, content_type;
    std::optional<std::string_view> query_token, header_token;
};

// 0 when the request may pass, else the status that refuses it: 403 a Host that is not
// 127.0.0.1:PORT or localhost:PORT, or an Origin (when sent) that is not http:// one of those
// ("null" included); 401 a missing or wrong token; 405 a method the path does not take; 415 a
// POST whose body is not application/json; 404 a path that is nothing (after the token, so
// that nothing is told to whoever lacks it).
int gate_status(const GateRequest& request, std::string_view token, int port);

// Whether a and b are equal, in a time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

// 128 bits from the system's random source, as 32 hex digits.
std::string random_token();

}  // namespace tx390web
