/*
 * Holds one process-wide pointer to the Firebase services in use and turns dependency statuses
 * into text. Get reads the pointer on each call, so a Set takes effect at the next Get, while
 * references handed out earlier still refer to the previous object.
 */
#include "platform/FirebaseServices.h"

#include "platform/FirebaseLocal.h"

namespace lm {

namespace {
FirebaseServices*& Installed() {
    static FirebaseServices* installed = nullptr;
    return installed;
}
}  // namespace

const char* FirebaseDependencyStatusName(FirebaseDependencyStatus status) {
    switch (status) {
        case FirebaseDependencyStatus::Available:
            return "Available";
        case FirebaseDependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case FirebaseDependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case FirebaseDependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case FirebaseDependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case FirebaseDependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case FirebaseDependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case FirebaseDependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "UnavailableOther";
}

FirebaseServices& FirebaseServices::Get() {
    // Built on the first Get even when other services are installed, and never deleted.
    static FirebaseLocal* local = new FirebaseLocal();
    return Installed() ? *Installed() : *local;
}

void FirebaseServices::Set(FirebaseServices* services) {
    Installed() = services;
}

}  // namespace lm
