#pragma once

// Each bus method mapped to its behaviour: the string arguments in the
// interface's order in, the service's answer out.

#include "demod/exported_object.hpp"
#include "demod/login_stub.hpp"
#include "demod/os_image.hpp"
#include "demod/store_service.hpp"

namespace store::demod {

ExportedObject::Handlers storeHandlers(StoreService& service);
ExportedObject::Handlers osHandlers(OSImage& image);
ExportedObject::Handlers loginHandlers(LoginStub& login);

}  // namespace store::demod
