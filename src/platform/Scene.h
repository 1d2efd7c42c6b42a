#pragma once
// Screens. A screen is a layout function that builds its node tree plus its controllers; screens are
// registered by name and loaded one at a time. Objects that live for the whole run are persistent.
//
// Controller steps, in order: Open (when the screen is built), Start (after every controller of the
// screen has opened), Update (every frame), OnDestroy (when the screen is replaced). A controller that is
// reached from another screen keeps itself in its class's static `instance` (set in Open, cleared in its
// destructor); controllers of one screen find each other with `SceneController`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Node.h"
#include "platform/Routine.h"

namespace lm {

class Scene;

class Controller : public RoutineOwner {
public:
    ~Controller() override = default;
    virtual void Open() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // Keys from the keyboard ("Escape", "Enter", "Backspace", "F11"); true when handled.
    virtual bool OnKey(std::string_view /*key*/) { return false; }

    Scene* GetScene() const { return scene; }
    // Another controller of this one's screen, of type T (none outside a screen or when it has none).
    template <typename T>
    T* SceneController() const;
    Node* Root() const;                       // the screen's root node (the overlay root for persistents)
    Node* Find(std::string_view path) const;  // relative to Root()

private:
    friend class Scene;
    friend class SceneManager;
    Scene* scene = nullptr;
    Node* root = nullptr;
};

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();

    const std::string& Name() const { return name; }
    Node* Root() const { return root.get(); }
    Node* Find(std::string_view path) const { return root->Find(path); }

    template <typename T, typename... Args>
    T* AddController(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <typename T>
    T* GetController() const {
        for (auto& c : controllers)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Controller>>& Controllers() const { return controllers; }

private:
    friend class SceneManager;
    void Attach(std::unique_ptr<Controller> controller);
    std::string name;
    std::unique_ptr<Node> root;
    std::vector<std::unique_ptr<Controller>> controllers;
    bool opened = false, started = false;
};

template <typename T>
T* Controller::SceneController() const {
    return scene ? scene->GetController<T>() : nullptr;
}

using SceneBuilder = std::function<void(Scene&)>;

// A background load: built off to the side, activated once allowSceneActivation is true.
struct AsyncLoad {
    std::string sceneName;
    bool allowSceneActivation = true;
    float progress = 0;  // reaches 0.9 when ready and waiting for activation, 1 when active
    bool isDone = false;
};

class SceneManager {
public:
    static SceneManager& Get();

    void Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;

    // Replaces the current screen at the start of the next frame. An unknown name logs an error and the
    // current screen stays.
    void Load(std::string name);
    // Builds the screen in the background; it replaces the current screen on the first frame at which
    // the handle's allowSceneActivation is true.
    std::shared_ptr<AsyncLoad> LoadAsync(std::string name);

    Scene* Active() const { return active.get(); }
    std::string ActiveName() const;
    template <typename T>
    T* FindController() const {
        if (active)
            if (T* t = active->GetController<T>()) return t;
        for (auto& p : persistents)
            if (auto* t = dynamic_cast<T*>(p.get())) return t;
        return nullptr;
    }

    // Persistent objects survive screen loads; they get Open/Start at once and Update every frame.
    template <typename T>
    T* AddPersistent(std::unique_ptr<T> object) {
        T* raw = object.get();
        AttachPersistent(std::move(object));
        return raw;
    }
    // Node tree drawn above every screen (ad panels, notices); survives screen loads.
    Node* Overlay() const { return overlay.get(); }

    // Frame loop.
    void ProcessPendingLoads();
    void UpdateControllers();
    bool DispatchKey(std::string_view key);
    // Destroys the screen and the persistents (end of run and tests).
    void Shutdown();

    SceneManager();
    ~SceneManager();

private:
    void Activate(std::unique_ptr<Scene> scene);
    void AttachPersistent(std::unique_ptr<Controller> object);
    std::unique_ptr<Scene> Build(const std::string& name);
    struct Registration {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<Registration> registry;
    std::unique_ptr<Scene> active;
    std::string pendingLoad;
    struct Pending {
        std::shared_ptr<AsyncLoad> handle;
        std::unique_ptr<Scene> scene;
    };
    std::vector<Pending> background;
    std::vector<std::unique_ptr<Controller>> persistents;
    std::unique_ptr<Node> overlay;
};

}  // namespace lm
