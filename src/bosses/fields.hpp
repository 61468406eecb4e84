#pragma once

// The boss routines' own names for the fields of the live object records
// (play::objects) and of the behaviour context (enemies::ctx::Ctx), and the
// field each one is. Names not listed are spelt the same in both.
//
//   boss name                  field
//   -------------------------  ------------------------------------------
//   Enemy
//     explodes                 lingering
//     saved_routine            previous_routine
//     pending_hit              hit_result
//     damage                   damage_taken
//     invulnerable             cooldown
//     spare_timer              timer_b
//     x_frac, y_frac           x_fraction, y_fraction
//     custom_box, box          stored_box (present, and its value)
//     turn_flag, turn_word     art_word (present, and its value)
//     off-screen flag          off_screen
//     parent link              parent
//   Projectile
//     live                     alive
//     weight                   hostile
//     damage                   contact_damage
//     x and y fractions        fx, fy
//     frame list               frame_cycle
//     tile-attribute word      art_word
//     box kind, explicit box   box_mode, box
//     lifetime word as a tag   boss_tag (round-5 boss: 0, 1, 2, 4); the
//                              round-6 boss keeps its codes in `lifetime`
//                              itself, where each also bounds the life
//     terrain-contact flag     stopped
//     terrain-ignoring flag    pass_through
//     deflected flag           bounced
//     second deflection flag   no_contact
//     flicker flag             hidden
//     shoot-down class         break_effect.tag (0 a piece: shot down;
//                              2 none: never shot down)
//     sound flag and byte      break_sound
//     sway state               sway
//   Projectile (round-7 boss)
//     kind byte                kind
//     link word                link
//     catch byte               caught
//     struck byte              struck
//     flip byte                flip
//   Projectile (the gunboat)
//     signed horizontal speed  step_x
//     tile flags               art_word
//     heading flag             heading_set
//     trail record             trail
//   Projectile (the round-3 boss)
//     mark byte                mark
//   Effect
//     live                     alive
//     dx, dy                   origin_x, origin_y
//     life                     count
//     x and y fractions        x_fraction, y_fraction
//     tile_flags               art_word
//     byte before kind         stage
//     16-bit flags word        flags
//     two timer words          timers
//     frame word               frame
//     byte after kind          kind_arg
//     part_state, flash        timers[0], timers[1] (the gunboat's parts)
//     part_flags               flags
//     flip                     facing
//   Ctx
//     attack points            shot_points
//     vulnerable flag          player_box (present)
//     box half sizes           player_box
//     facing-left flag         player_facing
//     everything else a boss   boss (the BossBlock)
//
// Names with no field yet, to be added by the boss that first needs them:
//   Enemy       the anchor word (the round-7 boss keeps phase_bits,
//               counters, shine, shine_step and toggle in its work area)
//   Effect      the 32-bit flags word
