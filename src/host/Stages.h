#pragma once
// The stages the kestrel program runs, in start order.
namespace kestrel::host {

class Host;

/// Adds the client's stages to `host`. The engine's frame loop and the module
/// start-up plug in here as they arrive.
void AddClientStages(Host& host);

}  // namespace kestrel::host
