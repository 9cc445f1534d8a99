/*
 * Fills the registry it is handed with the engine's own component types, pairing each C++ class
 * with the string it is registered under. It keeps no state of its own and runs straight through
 * without branches, so the outcome depends only on the list and on the registry passed in.
 */
#include "engine/assets/component_registry.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/touch_surface.h"

namespace eng {

// Every engine component type, one line each; modules add theirs here.
void registerEngineComponents(ComponentRegistry& registry) {
  // The string is a literal, not derived from the class, so renaming the class leaves the
  // registered name as it was, while editing the literal changes it.
  registry.add<Animator>("Animator");
  registry.add<AudioSource>("AudioSource");
  registry.add<RectTransform>("RectTransform");
  registry.add<Canvas>("Canvas");
  registry.add<CanvasScaler>("CanvasScaler");
  registry.add<GraphicRaycaster>("GraphicRaycaster");
  registry.add<Image>("Image");
  registry.add<Text>("Text");
  registry.add<Button>("Button");
  registry.add<InputField>("InputField");
  registry.add<Mask>("Mask");
  registry.add<TouchSurface>("TouchSurface");
  registry.add<Rigidbody>("Rigidbody");
  registry.add<BoxCollider>("BoxCollider");
  registry.add<SphereCollider>("SphereCollider");
  registry.add<CapsuleCollider>("CapsuleCollider");
  registry.add<CylinderCollider>("CylinderCollider");
  registry.add<HingeJoint>("HingeJoint");
  registry.add<ConeTwistJoint>("ConeTwistJoint");
  registry.add<Camera>("Camera");
  registry.add<Light>("Light");
  registry.add<MeshFilter>("MeshFilter");
  // The one entry added through addAbstract, and the one whose name differs from its class:
  // RenderComponent is registered as "Renderer".
  registry.addAbstract<RenderComponent>("Renderer");
  registry.add<MeshRenderer>("MeshRenderer");
  registry.add<SpriteRenderer>("SpriteRenderer");
  registry.add<LineRenderer>("LineRenderer");
  registry.add<TrailRenderer>("TrailRenderer");
  registry.add<ParticleSystem>("ParticleSystem");
  registry.add<ParticleSystemRenderer>("ParticleSystemRenderer");
}

}  // namespace eng
