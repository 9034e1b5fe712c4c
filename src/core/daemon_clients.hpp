#pragma once

// The daemon client library's clients seen through the core's ports.

#include <memory>

#include "core/ports.hpp"
#include "storeapi/client.hpp"
#include "storeapi/login_manager.hpp"
#include "storeapi/os_client.hpp"

namespace store {

// An empty client gives an empty port, never a port over nothing.
std::shared_ptr<StoreClient> asStoreClient(std::shared_ptr<Client> client);
std::shared_ptr<OSClient> asOSClient(std::shared_ptr<SystemOSClient> client);
std::shared_ptr<LoginManager> asLoginManager(std::shared_ptr<LoginManagerClient> client);

}  // namespace store
