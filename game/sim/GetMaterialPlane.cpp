#include "eng/game_object.h"
#include "eng/physics/collider.h"
#include "eng/render.h"
#include "shell/MatManager.h"
#include "sim/Ball.h"
#include "sim/GetMaterial.h"

namespace rb {

Ball* GetMaterial::InstantiateBasePlane(bool x, const eng::Vec3& position, float size) {
    eng::GameObject& go = GetBallObj(x, position - eng::Vec3(0, 1, 0));
    if (auto* c = go.getComponent<eng::Collider>()) c->setEnabled(false);
    // The plate material comes from the registry's GetMaterial, as every other user takes it.
    const GetMaterial* mats = MatManager::Mat ? MatManager::Mat.get() : this;
    if (auto* r = go.getComponent<eng::MeshRenderer>()) r->material = mats->GetMatPlane(x);
    go.transform().setLocalScale({size, 0.1f, size});
    return go.getComponent<Ball>();
}

}  // namespace rb
