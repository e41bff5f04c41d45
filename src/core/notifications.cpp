/*
 * Greets a returning player and keeps a rolling set of reminders pending.
 */
#include "core/notifications.h"

#include "platform/runtime/log.h"

namespace core {

void programarnotificaciones(platform::SystemServices& servicios)
{
    if (servicios.device() == platform::DeviceKind::Ios && servicios.on_device() && servicios.badge() > 0) {
        servicios.show_alert("Tarvexa", "Welcome, it's time to shoot again!!", {"OK"});
        // Resetting the badge keeps the greeting from showing again at the next resume.
        servicios.set_badge(0);
    }
    // Without this, each start and resume would add another 24 reminders to those still pending.
    servicios.cancel_all_notifications();
    for (int k = 1; k <= recordatorios; ++k) {
        platform::Notification aviso;
        // k = 1 falls due after 1296000 s (15 days), k = 24 after 31104000 s (360 days).
        aviso.seconds_from_now = k * intervalorecordatorio_s;
        aviso.alert = "Let's go to shoot!!";
        aviso.badge = 1;
        aviso.sound = "alarm.caf";
        servicios.schedule_notification(std::move(aviso));
    }
    platform::log_line("Lanzadas Notifiaciones");
}

} // namespace core
