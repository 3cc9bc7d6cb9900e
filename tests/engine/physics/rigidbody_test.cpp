#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include "engine/physics/fixed_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "physics_test_support.h"

namespace velmora::engine {
namespace {

using physics_test::ContactProbe;
using physics_test::MakeBall;
using physics_test::MakeFloor;

class RigidbodyTest : public ::testing::Test {
 protected:
  testing::TestWorld world{physics_test::PhysicsOptions()};
};

TEST_F(RigidbodyTest, BallFallsOntoTheFloorAndReportsOneCollisionToBothObjects) {
  GameObject& floor = MakeFloor(world);
  auto& floorProbe = floor.AddComponent<ContactProbe>();
  GameObject& ball = MakeBall(world, "Ball", {0, 3, 0});
  auto& ballProbe = ball.AddComponent<ContactProbe>();
  world.StepSeconds(3.0);

  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  ASSERT_EQ(ballProbe.collisions.size(), 1u);
  ASSERT_EQ(floorProbe.collisions.size(), 1u);
  const auto& seenByBall = ballProbe.collisions[0];
  EXPECT_EQ(seenByBall.other, "Floor");
  EXPECT_EQ(seenByBall.collision.rigidbody(), nullptr);  // the floor is static
  ASSERT_GE(seenByBall.collision.contactCount(), 1);
  EXPECT_NEAR(seenByBall.collision.GetContact(0).normal.y, 1.0f, 1e-3f);  // out of the floor
  // The ball met the floor at about sqrt(2 g 2.5) = 7 m/s downwards: the floor comes up at it.
  EXPECT_GT(seenByBall.collision.relativeVelocity().y, 6.0f);
  // Inside the callback the body's velocity is already the solver's (no bounce: about zero).
  EXPECT_GT(seenByBall.ownVelocity.y, -1.0f);

  const auto& seenByFloor = floorProbe.collisions[0];
  EXPECT_EQ(seenByFloor.other, "Ball");
  EXPECT_EQ(seenByFloor.collision.rigidbody(), ball.GetComponent<Rigidbody>());
  EXPECT_NEAR(seenByFloor.collision.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_LT(seenByFloor.collision.relativeVelocity().y, -6.0f);
  EXPECT_EQ(seenByFloor.collision.GetContact(0).thisCollider.Get(), floor.GetComponent<Collider>());
}

TEST_F(RigidbodyTest, SettingTheTransformTeleportsAndVelocitySurvives) {
  GameObject& ball = MakeBall(world, "Ball", {0, 10, 0});
  auto& body = *ball.GetComponent<Rigidbody>();
  body.SetUseGravity(false);
  body.SetVelocity({1, 0, 0});
  world.StepSeconds(1.0);
  EXPECT_NEAR(ball.transform().position().x, 1.0f, 0.05f);
  ball.transform().SetPosition({-5, 2, 0});
  world.Step();
  EXPECT_NEAR(ball.transform().position().x, -5.0f, 0.05f);
  EXPECT_NEAR(ball.transform().position().y, 2.0f, 1e-4f);
  EXPECT_NEAR(body.velocity().x, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsMovingParentAndPushesBalls) {
  MakeFloor(world);
  GameObject& hand = world.Create("Hand");
  GameObject& paddle = world.Create("Paddle");
  paddle.transform().SetParent(&hand.transform());
  paddle.transform().SetLocalPosition({-2, 0.5f, 0});
  paddle.AddComponent<BoxCollider>();
  auto& body = paddle.AddComponent<Rigidbody>();
  body.SetIsKinematic(true);
  GameObject& ball = MakeBall(world, "Ball", {0, 0.5f, 0});
  for (int i = 0; i < 120; ++i) {
    hand.transform().SetPosition({i * 0.03f, 0, 0});
    world.Step();
  }
  EXPECT_NEAR(paddle.transform().position().x, -2.0f + 119 * 0.03f, 1e-3f);
  EXPECT_NEAR(body.position().x, paddle.transform().position().x, 0.05f);
  EXPECT_GT(ball.transform().position().x, 1.5f);  // shoved ahead of the paddle
}

TEST_F(RigidbodyTest, KinematicJumpIsATeleportThatDoesNotFlingWhatItLandsOn) {
  // A held blade caught from afar: its transform jumps 10 m in one frame onto a resting ball.
  MakeFloor(world);
  GameObject& ball = MakeBall(world, "Ball", {10, 0.5f, 0});
  GameObject& blade = world.Create("Blade");
  blade.transform().SetPosition({0, 0.5f, 0});
  blade.AddComponent<Rigidbody>().SetIsKinematic(true);
  blade.AddComponent<BoxCollider>().SetSize({1, 0.2f, 1});
  world.StepSeconds(0.5);
  blade.transform().SetPosition({9.05f, 0.5f, 0});  // its front face just into the ball
  world.StepSeconds(0.2);
  EXPECT_LT(glm::length(ball.GetComponent<Rigidbody>()->velocity()), 2.0f);
  EXPECT_LT(glm::length(ball.transform().position() - Vector3(10, 0.5f, 0)), 0.5f);
}

TEST_F(RigidbodyTest, ChildColliderMovesWithTheBodyAndDisablingItDropsTheBody) {
  MakeFloor(world);
  GameObject& crate = world.Create("Crate");
  crate.transform().SetPosition({0, 2, 0});
  auto& body = crate.AddComponent<Rigidbody>();
  GameObject& shell = world.Create("Shell");
  shell.transform().SetParent(&crate.transform());
  shell.transform().SetLocalPosition({0, 0, 0});
  auto& box = shell.AddComponent<BoxCollider>();
  EXPECT_EQ(box.attachedRigidbody(), &body);
  world.StepSeconds(2.0);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(shell.transform().position().y, 0.5f, 0.05f);

  box.SetEnabled(false);  // no solid left: the crate falls through the floor
  EXPECT_FALSE(box.isSimulated());
  world.StepSeconds(1.0);
  EXPECT_LT(crate.transform().position().y, -1.0f);
  box.SetEnabled(true);
  EXPECT_TRUE(box.isSimulated());
  EXPECT_EQ(box.attachedRigidbody(), &body);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStatic) {
  GameObject& block = world.Create("Block");
  block.transform().SetPosition({0, 5, 0});
  auto& box = block.AddComponent<BoxCollider>();
  auto& body = block.AddComponent<Rigidbody>();
  EXPECT_EQ(box.attachedRigidbody(), &body);
  world.StepSeconds(0.5);
  const float y = block.transform().position().y;
  EXPECT_LT(y, 4.0f);
  Object::DestroyImmediate(body);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  EXPECT_TRUE(box.isSimulated());
  world.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(block.transform().position().y, y);
  const auto hit = Physics::Raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &box);
  EXPECT_NEAR(hit->point.y, y + 0.5f, 0.03f);
}

TEST_F(RigidbodyTest, CutPieceBuiltInCodeSpinsAboutItsOwnCentre) {
  // The order a cut uses: body first, then the explosion, then the convex mesh collider.
  GameObject& piece = world.Create("Piece");
  piece.transform().SetPosition({0, 5, 0});
  auto& body = piece.AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  body.AddExplosionForce(50, {0, 5, -2}, 10, 0, ForceMode::Force);
  auto mesh = std::make_shared<Mesh>(MakeBox({1, 1, 1}));
  for (glm::vec3& p : mesh->positions) p.x += 3.0f;  // the half lies 3 m off the pivot
  auto& collider = piece.AddComponent<MeshCollider>();
  collider.SetSharedMesh(mesh);
  collider.SetConvex(true);
  EXPECT_NEAR(body.worldCenterOfMass().x, 3.0f, 1e-3f);
  world.Step(3);
  EXPECT_GT(body.velocity().z, 0.5f);  // pushed away from the blast behind it
  const auto hit = Physics::Raycast({3, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &collider);
  EXPECT_EQ(hit->rigidbody, &body);
}

TEST_F(RigidbodyTest, FixedJointCarriesTheConnectedBodyAndBreaksIntoNothing) {
  GameObject& spinner = world.Create("Spinner");
  spinner.transform().SetPosition({0, 5, 0});
  auto& hub = spinner.AddComponent<Rigidbody>();
  hub.SetUseGravity(false);
  hub.SetConstraints(kFreezePosition | kFreezeRotationX | kFreezeRotationZ);
  spinner.AddComponent<SphereCollider>().SetRadius(0.2f);
  auto& joint = spinner.AddComponent<FixedJoint>();  // locked to the world until connected
  GameObject& rock = MakeBall(world, "Rock", {2, 5, 0});
  auto& rockBody = *rock.GetComponent<Rigidbody>();
  world.StepSeconds(0.5);
  EXPECT_LT(rock.transform().position().y, 4.5f);  // not connected yet: it falls
  rock.transform().SetPosition({2, 5, 0});
  rockBody.SetVelocity({0, 0, 0});
  joint.SetConnectedBody(&rockBody);
  // Spin the pair as one: 3 rad/s about y, so the rock at +x moves along -z.
  hub.SetAngularVelocity({0, 3, 0});
  rockBody.SetVelocity({0, 0, -6});
  world.StepSeconds(0.5);
  // Carried round the hub at 2 m, not fallen.
  const Vector3 offset = rock.transform().position() - spinner.transform().position();
  EXPECT_NEAR(glm::length(offset), 2.0f, 0.15f);
  EXPECT_GT(rock.transform().position().y, 4.6f);
  EXPECT_GT(std::abs(offset.z), 0.2f);

  // Released: flies off with the speed it had on the spinning body.
  joint.SetConnectedBody(nullptr);
  world.StepSeconds(0.2);
  EXPECT_GT(glm::length(Vector3(rockBody.velocity().x, 0, rockBody.velocity().z)), 0.5f);

  // A weak joint breaks and its component goes at the end of the frame.
  joint.SetBreakForce(1.0f);
  joint.SetConnectedBody(&rockBody);
  rockBody.AddForce({0, 0, 500}, ForceMode::Impulse);
  Handle<FixedJoint> jointHandle(joint);
  world.Step(3);
  EXPECT_FALSE(jointHandle);
}

TEST_F(RigidbodyTest, LayerMatrixFromTheRuntimeKeepsLayersApart) {
  PhysicsLayers& layers = world.runtime().content().layers();
  layers.SetName(8, "Floor");
  layers.SetName(9, "Pieces");
  layers.SetCollides(8, 9, false);
  GameObject& floor = MakeFloor(world);
  floor.SetLayer(8);
  GameObject& ghost = MakeBall(world, "Ghost", {0, 2, 0});
  ghost.SetLayer(9);
  GameObject& ball = MakeBall(world, "Ball", {3, 2, 0});
  world.StepSeconds(2.0);
  EXPECT_LT(ghost.transform().position().y, -3.0f);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  // Queries honour the mask: the floor is on layer 8 only.
  EXPECT_FALSE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, 100, 1u << 9));
  EXPECT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, 100, LayerMask::GetMask({"Floor"})));
}

}  // namespace
}  // namespace velmora::engine
