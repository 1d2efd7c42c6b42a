#pragma once
// The social network as the game uses it: initialisation and app activation, sign-in asking for read
// permissions, and graph requests for the player's name, picture and friends. Answers arrive later, on
// the main thread, the way the real service's callbacks do.
#include <functional>
#include <string>
#include <vector>

namespace lm {

struct SocialLoginResult {
    bool loggedIn = false;
    bool cancelled = false;
    std::string error;  // empty unless the sign-in failed
    std::vector<std::string> grantedPermissions;
};

struct SocialGraphResult {
    std::string error;  // empty on success
    std::string text;   // the JSON reply of a data request
    std::string bytes;  // the picture of a "/me/picture" request (PNG)
    bool Ok() const { return error.empty(); }
};

class SocialNetwork {
public:
    using InitCallback = std::function<void(bool ok)>;
    // Called with false while the network shows its own screen over the game, with true once the game
    // is visible again.
    using VisibilityCallback = std::function<void(bool gameShown)>;
    using LoginCallback = std::function<void(const SocialLoginResult&)>;
    using GraphCallback = std::function<void(const SocialGraphResult&)>;

    virtual ~SocialNetwork() = default;

    virtual bool IsInitialized() const = 0;
    virtual void Init(InitCallback done, VisibilityCallback onVisibility) = 0;
    virtual void ActivateApp() = 0;

    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          LoginCallback done) = 0;
    virtual void LogOut() = 0;
    // The signed-in account's id; empty when signed out.
    virtual std::string UserId() const = 0;

    // A GET on the graph: "/me?fields=first_name", "/me/picture?type=med" (the picture itself, in
    // `bytes`; with "&redirect=false" its address instead, as JSON "data"."url"), "/me/friends".
    virtual void GraphRequest(const std::string& path, GraphCallback done) = 0;

    // The installed network; the local stand-in in the data folder when none was installed.
    static SocialNetwork& Get();
    static void Set(SocialNetwork* network);  // not owned; null goes back to the stand-in
};

}  // namespace lm
