#pragma once
// The local stand-in for the social network: a profile and a friend list kept in a JSON file in the data
// folder, a sign-in that grants the asked permissions (or is cancelled, when so configured) and graph
// answers built from that profile, each delivered on a later frame. The file can be edited by hand to
// give the player another name, more friends, or to start signed in or out.
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/Routine.h"
#include "platform/SocialNetwork.h"

namespace lm {

class SocialNetworkLocal : public SocialNetwork, public RoutineOwner {
public:
    struct Settings {
        std::string appId = "local";
        std::string profilePath;  // empty: "social_profile.json" in the data folder
        bool acceptLogin = true;  // false: the player cancels the sign-in screen
        bool failInit = false;
        // Where friends' pictures are served ("http://host:port/image-search/avatar/"); friends the
        // profile gives no "picture" of their own get one there. Empty: friends come as stored.
        std::string pictureAddress;
    };

    SocialNetworkLocal();
    explicit SocialNetworkLocal(Settings settings);

    bool IsInitialized() const override { return initialized; }
    void Init(InitCallback done, VisibilityCallback onVisibility) override;
    void ActivateApp() override;
    bool IsLoggedIn() const override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback done) override;
    void LogOut() override;
    std::string UserId() const override;
    void GraphRequest(const std::string& path, GraphCallback done) override;

    // Configuration of the stand-in itself.
    void SetAcceptLogin(bool accept) { settings.acceptLogin = accept; }
    void SetPictureAddress(std::string address) { settings.pictureAddress = std::move(address); }
    void SetLoggedIn(bool loggedIn);
    void AddFriend(const std::string& id, const std::string& name);
    const nlohmann::json& Profile() const { return profile; }
    int Activations() const { return activations; }

    // A small PNG avatar (square, `size` pixels) coloured from the account id.
    static std::string AvatarPng(const std::string& seedText, int size);

private:
    void LoadOrCreate();
    void Save() const;
    bool HasPermission(const std::string& permission) const;
    SocialGraphResult Answer(const std::string& path) const;
    Routine Deliver(std::function<void()> call);

    Settings settings;
    nlohmann::json profile;
    bool initialized = false;
    int activations = 0;
    VisibilityCallback visibility;
};

}  // namespace lm
