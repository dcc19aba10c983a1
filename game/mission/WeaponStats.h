#pragma once
// One weapon of a weapon slot (0 uzi, 1 bazooka, 2 machine gun): its shot
// spacing, price and shown name, the projectile it fires and its shot sound.

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/data/prefab.h"
#include "platform/data/registry.h"

class WeaponStats : public engine::Component {
 public:
  float weaponDamage = 0;
  float fireRate = 0;        // seconds; becomes the player's fire rate when equipped
  int price = 0;             // cash
  std::string weaponName;    // shown in the purchase dialog
  std::string weaponSprite;  // sprite name
  bool locked = false;       // cleared when the weapon is bought
  int Gun_Num = 0;
  engine::Prefab Player_Bullet;  // the projectile this weapon fires
  std::string Buy_Text;
  engine::ClipPtr gun_fire_sound;

  static void describe(engine::ClassBuilder<WeaponStats>& c) {
    c.field("weaponDamage", &WeaponStats::weaponDamage);
    c.field("fireRate", &WeaponStats::fireRate);
    c.field("price", &WeaponStats::price);
    c.field("weaponName", &WeaponStats::weaponName);
    c.field("weaponSprite", &WeaponStats::weaponSprite);
    c.field("locked", &WeaponStats::locked);
    c.field("Gun_Num", &WeaponStats::Gun_Num);
    c.field("Player_Bullet", &WeaponStats::Player_Bullet);
    c.field("Buy_Text", &WeaponStats::Buy_Text);
    c.field("gun_fire_sound", &WeaponStats::gun_fire_sound);
  }
};
