/*
 * Keeps one screen active at a time, with its node tree and controllers, beside a set of
 * persistent controllers that outlive screen changes. Load and LoadAsync just record a request;
 * ProcessPendingLoads later builds the scene through its registered builder and hands it to
 * Activate, which retires the old screen before opening the new one. Deferring the swap lets a
 * controller ask for a new screen from its own Update without being destroyed during that call.
 * Controller steps go through RunStep, and the opened and started flags tell Attach which of them
 * a late controller has missed.
 */
#include "platform/Scene.h"

#include <exception>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace lm {

namespace {
std::unique_ptr<Node> MakeCanvasRoot(std::string name) {
    auto root = std::make_unique<Node>(std::move(name));
    root->size = {Engine::kCanvasWidth, Engine::kCanvasHeight};
    root->position = {Engine::kCanvasWidth / 2, Engine::kCanvasHeight / 2};
    return root;
}

// A controller step that throws is logged; the screen and the other controllers go on.
template <typename Fn>
void RunStep(const char* step, const std::string& scene, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Controller ", step, " on screen \"", scene, "\" failed: ", e.what());
    } catch (...) {
        Log::Error("Controller ", step, " on screen \"", scene, "\" failed");
    }
}
}  // namespace

Node* Controller::Root() const {
    return root;
}

Node* Controller::Find(std::string_view path) const {
    // The root is null until the controller is attached, so a lookup made in a controller's
    // constructor returns null.
    return root ? root->Find(path) : nullptr;
}

// Members initialise in declaration order, name before root, so MakeCanvasRoot reads the filled
// member and not the moved-from parameter.
Scene::Scene(std::string name_) : name(std::move(name_)), root(MakeCanvasRoot(name)) {}

Scene::~Scene() {
    // Controllers hold pointers into the tree, so they go first.
    while (!controllers.empty())
        controllers.pop_back();
    root.reset();
}

void Scene::Attach(std::unique_ptr<Controller> controller) {
    Controller* c = controller.get();
    c->scene = this;
    c->root = root.get();
    // Stored before its steps run, so Open can already find this controller through the scene.
    // While a builder runs both flags are false and nothing is called here; Activate does it
    // later. A controller added during another's Start gets Open here and its Start from
    // Activate's loop.
    controllers.push_back(std::move(controller));
    // A controller added to a running screen catches up on the steps it missed.
    if (opened) RunStep("Open", name, [c] { c->Open(); });
    if (started) RunStep("Start", name, [c] { c->Start(); });
}

// ---- SceneManager --------------------------------------------------------------------------------

SceneManager& SceneManager::Get() {
    static SceneManager* manager = new SceneManager();  // torn down by Shutdown(), never by exit
    return *manager;
}

SceneManager::SceneManager() : overlay(MakeCanvasRoot("Overlay")) {}

SceneManager::~SceneManager() {
    Shutdown();
}

void SceneManager::Register(std::string name, SceneBuilder builder) {
    // A repeated name replaces the builder in place, so the registry holds one entry per name.
    for (auto& r : registry) {
        if (r.name == name) {
            r.builder = std::move(builder);
            return;
        }
    }
    registry.push_back({std::move(name), std::move(builder)});
}

bool SceneManager::IsRegistered(std::string_view name) const {
    for (auto& r : registry)
        if (r.name == name) return true;
    return false;
}

void SceneManager::Load(std::string name) {
    if (!IsRegistered(name)) {
        Log::Error("Cannot load screen \"", name, "\": no screen of that name is registered");
        return;
    }
    // A single slot: a second Load before the next ProcessPendingLoads replaces the first.
    pendingLoad = std::move(name);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadAsync(std::string name) {
    auto handle = std::make_shared<AsyncLoad>();
    handle->sceneName = name;
    if (!IsRegistered(name)) {
        Log::Error("Cannot load screen \"", name,
                   "\" in the background: no screen of that name is registered");
        return handle;  // never becomes done
    }
    // A null scene marks an entry that is still to be built.
    background.push_back({handle, nullptr});
    return handle;
}

std::string SceneManager::ActiveName() const {
    return active ? active->Name() : std::string();
}

std::unique_ptr<Scene> SceneManager::Build(const std::string& name) {
    for (auto& r : registry) {
        if (r.name != name) continue;
        auto scene = std::make_unique<Scene>(name);
        try {
            // An empty builder gives a screen with just its root node. If the builder throws, the
            // partly built scene is destroyed on return.
            if (r.builder) r.builder(*scene);
        } catch (const std::exception& e) {
            Log::Error("Building screen \"", name, "\" failed: ", e.what());
            return nullptr;
        }
        return scene;
    }
    Log::Error("Cannot build screen \"", name, "\": no screen of that name is registered");
    return nullptr;
}

void SceneManager::Activate(std::unique_ptr<Scene> scene) {
    // Build returns null on failure, and the current screen then stays.
    if (!scene) return;
    if (active) {
        std::unique_ptr<Scene> old = std::move(active);
        // Every OnDestroy runs before the first controller is freed, so controllers of the old
        // screen can still reach each other here. Active() is already null.
        for (size_t i = 0; i < old->controllers.size(); ++i) {
            Controller* c = old->controllers[i].get();
            RunStep("OnDestroy", old->name, [c] { c->OnDestroy(); });
        }
        old.reset();  // its routines end with their owners
    }
    active = std::move(scene);
    Scene& s = *active;
    Log::Info("Screen \"", s.name, "\" loaded");
    Trace::Emit("scene", {{"name", s.name}});
    // The size is read again on each pass because Open may attach more controllers; this loop then
    // opens those too.
    for (size_t i = 0; i < s.controllers.size() && active.get() == &s; ++i) {
        Controller* c = s.controllers[i].get();
        RunStep("Open", s.name, [c] { c->Open(); });
    }
    // Set after the loop, since Attach would otherwise open a newly added controller that the loop
    // is about to open again.
    s.opened = true;
    for (size_t i = 0; i < s.controllers.size() && active.get() == &s; ++i) {
        Controller* c = s.controllers[i].get();
        RunStep("Start", s.name, [c] { c->Start(); });
    }
    s.started = true;
}

void SceneManager::AttachPersistent(std::unique_ptr<Controller> object) {
    Controller* c = object.get();
    c->scene = nullptr;
    c->root = overlay.get();
    persistents.push_back(std::move(object));
    RunStep("Open", "(persistent)", [c] { c->Open(); });
    RunStep("Start", "(persistent)", [c] { c->Start(); });
}

void SceneManager::ProcessPendingLoads() {
    // Background loads: built on the first frame after the request, activated once allowed.
    for (size_t i = 0; i < background.size();) {
        Pending& p = background[i];
        if (!p.scene) {
            p.scene = Build(p.handle->sceneName);
            if (!p.scene) {
                background.erase(background.begin() + static_cast<long>(i));
                continue;
            }
            p.handle->progress = 0.9f;
        }
        if (p.handle->allowSceneActivation) {
            // The scene and handle are taken out first because erase invalidates p, and Activate
            // runs controller code that may add background loads.
            std::unique_ptr<Scene> scene = std::move(p.scene);
            std::shared_ptr<AsyncLoad> handle = p.handle;
            background.erase(background.begin() + static_cast<long>(i));
            Activate(std::move(scene));
            handle->progress = 1;
            // Set once Activate returns, so Open and Start have already run when a caller sees it.
            handle->isDone = true;
            // The index stays put because the next entry has slid into this slot.
            continue;
        }
        ++i;
    }
    if (!pendingLoad.empty()) {
        // The slot is emptied before activation, so a Load called from the new screen's Open or
        // Start is kept for the next call. This request runs after the background ones, so it wins
        // when both are due together.
        std::string name = std::move(pendingLoad);
        pendingLoad.clear();
        Activate(Build(name));
    }
}

void SceneManager::UpdateControllers() {
    for (size_t i = 0; i < persistents.size(); ++i) {
        Controller* c = persistents[i].get();
        RunStep("Update", "(persistent)", [c] { c->Update(); });
    }
    if (!active) return;
    Scene* s = active.get();
    for (size_t i = 0; i < s->controllers.size() && active.get() == s; ++i) {
        Controller* c = s->controllers[i].get();
        RunStep("Update", s->name, [c] { c->Update(); });
    }
}

bool SceneManager::DispatchKey(std::string_view key) {
    if (active) {
        auto& cs = active->controllers;
        // Counts down without wrapping the unsigned index: three controllers are asked as 2, 1, 0.
        // The latest attached gets the key first, and persistents are asked if the screen leaves
        // it unhandled.
        for (size_t i = cs.size(); i-- > 0;)
            if (cs[i]->OnKey(key)) return true;
    }
    for (size_t i = persistents.size(); i-- > 0;)
        if (persistents[i]->OnKey(key)) return true;
    return false;
}

void SceneManager::Shutdown() {
    pendingLoad.clear();
    background.clear();
    if (active) {
        std::unique_ptr<Scene> old = std::move(active);
        for (size_t i = 0; i < old->controllers.size(); ++i) {
            Controller* c = old->controllers[i].get();
            RunStep("OnDestroy", old->name, [c] { c->OnDestroy(); });
        }
    }
    // The screen is gone by now, so its controllers could still use persistents in OnDestroy.
    // Persistents go newest first.
    while (!persistents.empty()) {
        std::unique_ptr<Controller> last = std::move(persistents.back());
        persistents.pop_back();
        Controller* c = last.get();
        RunStep("OnDestroy", "(persistent)", [c] { c->OnDestroy(); });
    }
    // Replaced last because persistents hold raw pointers to the old root. The registry is kept,
    // so screens can be loaded again afterwards.
    overlay = MakeCanvasRoot("Overlay");
}

}  // namespace lm
